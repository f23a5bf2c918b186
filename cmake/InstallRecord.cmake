# The record of what `cmake --install` wrote from this build tree, so that the uninstall target
# takes away exactly that: the files, and the folders the install made (none that was there
# before it).
#
# Included by the install script (PLASMA_RECORD_STEP before or after, with PLASMA_RECORD and
# PLASMA_DESTINATIONS set: the record's file and the folders the install writes into, relative
# to the prefix), and run by the uninstall target:
#   cmake -DPLASMA_RECORD_STEP=uninstall -DPLASMA_RECORD=<file> -P InstallRecord.cmake
#
# An install into a staging folder (DESTDIR, as CPack makes the packages) is not recorded: what
# is staged is the packager's, and the record of an install from the tree stays as it was.

if(PLASMA_RECORD_STEP STREQUAL "before")
    set(PLASMA_NEW_FOLDERS "")
    if("$ENV{DESTDIR}" STREQUAL "")
        foreach(destination IN LISTS PLASMA_DESTINATIONS)
            set(folder "${CMAKE_INSTALL_PREFIX}/${destination}")
            while(NOT EXISTS "${folder}" AND NOT folder STREQUAL CMAKE_INSTALL_PREFIX)
                list(APPEND PLASMA_NEW_FOLDERS "${folder}")
                cmake_path(GET folder PARENT_PATH folder)
            endwhile()
        endforeach()
        if(NOT EXISTS "${CMAKE_INSTALL_PREFIX}")
            list(APPEND PLASMA_NEW_FOLDERS "${CMAKE_INSTALL_PREFIX}")
        endif()
        list(REMOVE_DUPLICATES PLASMA_NEW_FOLDERS)
    endif()

elseif(PLASMA_RECORD_STEP STREQUAL "after")
    if("$ENV{DESTDIR}" STREQUAL "")
        # Folders an earlier install into the same prefix made are still the install's own.
        set(folders ${PLASMA_NEW_FOLDERS})
        if(EXISTS "${PLASMA_RECORD}")
            file(STRINGS "${PLASMA_RECORD}" earlier_prefix REGEX "^prefix ")
            if(earlier_prefix STREQUAL "prefix ${CMAKE_INSTALL_PREFIX}")
                file(STRINGS "${PLASMA_RECORD}" earlier_folders REGEX "^folder ")
                list(TRANSFORM earlier_folders REPLACE "^folder " "")
                list(APPEND folders ${earlier_folders})
                list(REMOVE_DUPLICATES folders)
            endif()
        endif()
        set(lines "prefix ${CMAKE_INSTALL_PREFIX}")
        foreach(installed IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
            list(APPEND lines "file ${installed}")
        endforeach()
        foreach(folder IN LISTS folders)
            list(APPEND lines "folder ${folder}")
        endforeach()
        list(JOIN lines "\n" text)
        file(WRITE "${PLASMA_RECORD}" "${text}\n")
    endif()

elseif(PLASMA_RECORD_STEP STREQUAL "uninstall")
    if(NOT EXISTS "${PLASMA_RECORD}")
        message(STATUS "Nothing to uninstall: no install from this build tree is recorded")
        return()
    endif()
    file(STRINGS "${PLASMA_RECORD}" files REGEX "^file ")
    file(STRINGS "${PLASMA_RECORD}" folders REGEX "^folder ")
    list(TRANSFORM files REPLACE "^file " "")
    list(TRANSFORM folders REPLACE "^folder " "")
    foreach(installed IN LISTS files)
        if(EXISTS "${installed}" OR IS_SYMLINK "${installed}")
            message(STATUS "Removing: ${installed}")
            file(REMOVE "${installed}")
        else()
            message(STATUS "Already gone: ${installed}")
        endif()
    endforeach()
    # The deepest first, and only while empty: a folder that holds something else now stays.
    list(SORT folders ORDER DESCENDING)
    foreach(folder IN LISTS folders)
        file(GLOB left "${folder}/*" "${folder}/.*")
        if(IS_DIRECTORY "${folder}" AND NOT left)
            message(STATUS "Removing: ${folder}/")
            file(REMOVE_RECURSE "${folder}")
        endif()
    endforeach()
    file(REMOVE "${PLASMA_RECORD}")

else()
    message(FATAL_ERROR "InstallRecord.cmake: PLASMA_RECORD_STEP must be before, after or uninstall")
endif()
