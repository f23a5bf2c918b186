# winlayer_add_resources(<target> <rc-file>)
#
# Compiles a resource script with the MinGW resource compiler into a .res file and
# builds its bytes into <target>: a generated source holds them as an array and, from a
# static initialiser, hands them to winlayer::RegisterModuleResources, so that the
# layer finds the executable's resources as Win32 finds them in the image. The
# generated source is one of the target's own sources, so the linker never drops it.
# Call it in the directory that defines <target>; one resource script per executable.
#
# The script may include headers and name icons beside it, and include generated headers in the
# build tree's mirror of its folder (configure_file into ${PROJECT_BINARY_DIR}/<folder>). It is
# preprocessed with the host's C++ compiler, which sees only winlayer/include and those folders,
# so MinGW's compilers are not needed for it.

find_program(WINLAYER_WINDRES NAMES i686-w64-mingw32-windres
    DOC "MinGW resource compiler, which turns .rc scripts into .res files")
set(WINLAYER_EMBED_BYTES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/EmbedBytes.cmake")
set(WINLAYER_INCLUDE_DIR "${CMAKE_CURRENT_LIST_DIR}/../winlayer/include")
cmake_path(NORMAL_PATH WINLAYER_INCLUDE_DIR)

function(winlayer_add_resources target rc_file)
    if(NOT WINLAYER_WINDRES)
        message(FATAL_ERROR
            "winlayer_add_resources(${target}): i686-w64-mingw32-windres was not found. "
            "Install the MinGW binutils (Debian: binutils-mingw-w64-i686), or set WINLAYER_WINDRES.")
    endif()
    cmake_path(ABSOLUTE_PATH rc_file BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
    cmake_path(GET rc_file PARENT_PATH rc_dir)
    cmake_path(GET rc_file STEM rc_stem)
    cmake_path(RELATIVE_PATH rc_dir BASE_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE rc_folder)
    set(rc_generated_dir "${PROJECT_BINARY_DIR}/${rc_folder}")

    set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources")
    set(res_file "${out_dir}/${rc_stem}.res")
    set(cpp_file "${out_dir}/${rc_stem}_res.cpp")
    # What the script includes, and the icons it names.
    file(GLOB rc_headers CONFIGURE_DEPENDS "${rc_dir}/*.h" "${rc_dir}/*.ico" "${rc_generated_dir}/*.h")

    add_custom_command(
        OUTPUT "${res_file}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${out_dir}"
        COMMAND "${WINLAYER_WINDRES}" --preprocessor=${CMAKE_CXX_COMPILER}
                --preprocessor-arg=-E --preprocessor-arg=-xc --preprocessor-arg=-DRC_INVOKED
                -I "${WINLAYER_INCLUDE_DIR}" -I "${rc_dir}" -I "${rc_generated_dir}"
                -i "${rc_file}" -O res -o "${res_file}"
        DEPENDS "${rc_file}" ${rc_headers} "${WINLAYER_INCLUDE_DIR}/windows.h" "${WINLAYER_INCLUDE_DIR}/winver.h"
        COMMENT "Compiling resources ${rc_stem}.rc for ${target}"
        VERBATIM)
    add_custom_command(
        OUTPUT "${cpp_file}"
        COMMAND "${CMAKE_COMMAND}" -DINPUT=${res_file} -DOUTPUT=${cpp_file}
                -P "${WINLAYER_EMBED_BYTES_SCRIPT}"
        DEPENDS "${res_file}" "${WINLAYER_EMBED_BYTES_SCRIPT}"
        COMMENT "Embedding ${rc_stem}.res in ${target}"
        VERBATIM)
    target_sources(${target} PRIVATE "${cpp_file}")
    # The embedded bytes register themselves with the layer's kernel32, which the program's own
    # sources never see.
    set_source_files_properties("${cpp_file}" TARGET_DIRECTORY ${target}
        PROPERTIES INCLUDE_DIRECTORIES "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../winlayer")
endfunction()
