// What the page tells the program's driver, and the one way it does: an exported function that
// puts the report in a ring and returns at once (drivers/web/page_input.h). The page's other
// scripts share this object.
'use strict';

const PlasmaPage = {
  // The report kinds and their numbers (PageReport::Kind).
  Report: {
    FrameSize: 1, Minimize: 2, Restore: 3, Close: 4, MenuPointer: 5, Key: 6,
    FrameMoved: 7, Deactivated: 8, Activated: 9,
  },
  // The program's module while it runs, else null.
  program: null,

  report(kind, first, second, third, fourth) {
    if (PlasmaPage.program !== null) {
      PlasmaPage.program._plasma_report(kind, first | 0, second | 0, third | 0, fourth | 0);
    }
  },
};
