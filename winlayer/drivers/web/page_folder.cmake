# Puts the web page together in a folder of its own, which holds the page's files and nothing
# else, so that a server can serve the whole folder:
#   cmake -DPAGE_SOURCES=<page/> -DPROGRAM=<dir/plasma> -DICON=<plasma.svg> -DFOLDER=<out/>
#         -P page_folder.cmake
# The page's sources, the program's plasma.js, plasma.wasm and plasma.worker.js, and the icon
# as plasma.svg. index.html names every other file with the page's version (a digest of all
# of them), so that a browser may keep them for good: a new build is a new version. Each file
# is also stored compressed beside itself (.gz, and .br where Debian's brotli is installed),
# for servers that send precompressed files.
foreach(variable PAGE_SOURCES PROGRAM ICON FOLDER)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "page_folder.cmake: ${variable} is not set")
    endif()
endforeach()

file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
file(GLOB sources LIST_DIRECTORIES false "${PAGE_SOURCES}/*")
list(REMOVE_ITEM sources "${PAGE_SOURCES}/index.html")
file(COPY ${sources} "${PROGRAM}.js" "${PROGRAM}.wasm" "${PROGRAM}.worker.js" DESTINATION "${FOLDER}")
file(COPY_FILE "${ICON}" "${FOLDER}/plasma.svg")

file(GLOB files LIST_DIRECTORIES false "${FOLDER}/*")
list(SORT files)
set(digests "")
foreach(file IN LISTS files)
    file(SHA256 "${file}" digest)
    string(APPEND digests "${digest}")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING "${version}" 0 16 PAGE_VERSION)
configure_file("${PAGE_SOURCES}/index.html" "${FOLDER}/index.html" @ONLY)
list(APPEND files "${FOLDER}/index.html")

find_program(GZIP gzip REQUIRED)
find_program(BROTLI brotli)
foreach(file IN LISTS files)
    # -n: no name or time stamp inside, so that the same build gives the same bytes.
    execute_process(COMMAND "${GZIP}" -9 -n -k "${file}" COMMAND_ERROR_IS_FATAL ANY)
    if(BROTLI)
        execute_process(COMMAND "${BROTLI}" -q 11 -k "${file}" COMMAND_ERROR_IS_FATAL ANY)
    endif()
endforeach()
