# cmake -DINPUT=<file.res> -DOUTPUT=<file.cpp> -P EmbedBytes.cmake
#
# Writes a C++ source holding INPUT's bytes as an array, registered at start-up as the
# executable's resources (winlayer::RegisterModuleResources).

if(NOT DEFINED INPUT OR NOT DEFINED OUTPUT)
    message(FATAL_ERROR "EmbedBytes.cmake needs -DINPUT=<file> and -DOUTPUT=<file>")
endif()

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR byte_count "${hex_length} / 2")
if(byte_count EQUAL 0)
    # An array cannot be empty; register an empty view instead.
    set(array_body "0")
else()
    # Sixteen bytes (32 hex digits) a line, each byte written "0xab, ".
    string(REGEX REPLACE "(................................)" "\\1\n    " array_body "${hex}")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " array_body "${array_body}")
    string(REPLACE ", \n" ",\n" array_body "${array_body}")
endif()

cmake_path(GET INPUT FILENAME input_name)
file(WRITE "${OUTPUT}" "// Generated from ${input_name} by EmbedBytes.cmake; do not edit.
#include <cstddef>
#include <span>

#include \"kernel32/module_resources.h\"

namespace {

alignas(4) const unsigned char kResourceBytes[] = {
    ${array_body}
};
constexpr std::size_t kResourceSize = ${byte_count};

struct RegisterResources {
    RegisterResources() {
        winlayer::RegisterModuleResources(
            std::as_bytes(std::span<const unsigned char>(kResourceBytes, kResourceSize)));
    }
};
const RegisterResources registration;

}  // namespace
")
