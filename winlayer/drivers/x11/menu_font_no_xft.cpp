// A driver built without Xft draws its menus in a core X font.
#include "drivers/x11/menu_font.h"

namespace winlayer {

std::unique_ptr<MenuFont> OpenAntialiasedMenuFont(Display*, int, Visual*, Colormap, double) { return nullptr; }

}  // namespace winlayer
