// What one input of the resource fuzz target goes through: the .res reader, every menu
// resource it finds, and the same bytes read as a menu template on their own; each menu read
// is then walked with the menu state calls. Any result is fine, an error included: only a
// crash, an out-of-bounds access or undefined behaviour is a finding.
#pragma once

#include <cstddef>
#include <span>

namespace plasma_fuzz {

// What was read, so that a replay can tell a seed still parses all the way.
struct Reading {
    int resourceMenus = 0;        // menu resources of a .res file that parsed
    bool readAsTemplate = false;  // the bytes themselves parsed as a menu template
};

Reading ReadResourcesAndMenus(std::span<const std::byte> input);

}  // namespace plasma_fuzz
