# The layout rules of the sources, checked at every build of `all` (target vv_layout_check):
#  - a file includes headers of its own folder and of the libraries its target links (directly,
#    or through what those libraries link publicly), nothing else of the project;
#  - a file whose target links no window module of Qt (Gui, Widgets, Charts, ...) includes none
#    of their headers, in any spelling;
#  - a file below src/<path>/ declares its code in namespace <path> ("/" as "::") or one nested
#    in it.
# The rules are written at configure time from the targets; the check itself reads the sources,
# so that it follows every edit (cmake/check_layout.cmake).

set(vv_gui_modules Gui Widgets Charts PrintSupport OpenGL OpenGLWidgets Svg SvgWidgets Quick
                   QuickWidgets Qml)

# The targets `target` may include from: those it links, and what they link publicly.
function(vv_include_closure target out)
    get_target_property(direct ${target} LINK_LIBRARIES)
    set(queue "")
    foreach(lib ${direct})
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
        if(NOT lib MATCHES "^\\$<")
            list(APPEND queue ${lib})
        endif()
    endforeach()
    set(seen "")
    list(LENGTH queue pending)
    while(pending GREATER 0)
        list(POP_FRONT queue t)
        list(LENGTH queue pending)
        if(t IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${t})
        if(NOT TARGET ${t})
            continue()
        endif()
        get_target_property(public ${t} INTERFACE_LINK_LIBRARIES)
        if(NOT public)
            set(public "")
        endif()
        foreach(lib ${public})
            if(NOT lib MATCHES "^\\$<")
                list(APPEND queue ${lib})
            endif()
        endforeach()
        list(LENGTH queue pending)
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The folder of each target's sources, relative to the source root (the folder of its first
# source that lies in the tree).
function(vv_target_folder target out)
    set(folder "")
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(source ${sources})
        if(source MATCHES "^\\$<")
            continue()
        endif()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
        cmake_path(IS_PREFIX CMAKE_SOURCE_DIR ${path} inside)
        if(inside)
            cmake_path(GET path PARENT_PATH parent)
            file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${parent})
            break()
        endif()
    endforeach()
    set(${out} "${folder}" PARENT_SCOPE)
endfunction()

function(vv_write_layout_rules rules_file)
    # Every target of the project's folders.
    set(targets "")
    set(dirs ${CMAKE_SOURCE_DIR})
    while(dirs)
        list(POP_FRONT dirs dir)
        get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
        list(APPEND dirs ${subdirs})
        get_property(here DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
        list(APPEND targets ${here})
    endwhile()
    # A folder per target.
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            vv_target_folder(${target} folder)
            if(folder)
                set(vv_folder_of_${target} ${folder})
            endif()
        endif()
    endforeach()
    # One line per source file of a target: file|target|folders it may include from|window
    # modules allowed (1) or not (0).
    set(lines "")
    foreach(target ${targets})
        if(NOT DEFINED vv_folder_of_${target})
            continue()
        endif()
        vv_include_closure(${target} closure)
        set(folders ${vv_folder_of_${target}})
        set(gui 0)
        foreach(lib ${closure})
            if(DEFINED vv_folder_of_${lib})
                list(APPEND folders ${vv_folder_of_${lib}})
            endif()
            foreach(module ${vv_gui_modules})
                if(lib STREQUAL "Qt6::${module}")
                    set(gui 1)
                endif()
            endforeach()
        endforeach()
        list(REMOVE_DUPLICATES folders)
        list(JOIN folders "," folders)
        get_target_property(dir ${target} SOURCE_DIR)
        get_target_property(sources ${target} SOURCES)
        foreach(source ${sources})
            if(source MATCHES "^\\$<")
                continue()
            endif()
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
            cmake_path(IS_PREFIX CMAKE_SOURCE_DIR ${path} inside)
            if(inside)
                file(RELATIVE_PATH file ${CMAKE_SOURCE_DIR} ${path})
                string(APPEND lines "${file}|${target}|${folders}|${gui}\n")
            endif()
        endforeach()
    endforeach()
    file(WRITE ${rules_file} "${lines}")
endfunction()

# The names of the window modules' headers ("QWidget", "qwidget.h"), found beside Qt Core's.
function(vv_write_gui_headers out_file)
    get_target_property(includes Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
    set(names "")
    foreach(include ${includes})
        if(include MATCHES "/QtCore$")
            cmake_path(GET include PARENT_PATH qt_root)
            file(GLOB core_names RELATIVE ${include} ${include}/*)
            foreach(module ${vv_gui_modules})
                if(IS_DIRECTORY ${qt_root}/Qt${module})
                    file(GLOB module_names RELATIVE ${qt_root}/Qt${module} ${qt_root}/Qt${module}/*)
                    list(APPEND names ${module_names})
                endif()
            endforeach()
            list(REMOVE_ITEM names ${core_names})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES names)
    list(JOIN names "\n" names)
    file(WRITE ${out_file} "${names}\n")
endfunction()

set(vv_layout_rules ${CMAKE_BINARY_DIR}/layout-rules.txt)
set(vv_gui_headers ${CMAKE_BINARY_DIR}/layout-gui-headers.txt)
vv_write_layout_rules(${vv_layout_rules})
vv_write_gui_headers(${vv_gui_headers})

file(GLOB_RECURSE vv_layout_sources CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/src/*.h ${CMAKE_SOURCE_DIR}/src/*.cpp
     ${CMAKE_SOURCE_DIR}/tests/*.h ${CMAKE_SOURCE_DIR}/tests/*.cpp
     ${CMAKE_SOURCE_DIR}/bench/*.h ${CMAKE_SOURCE_DIR}/bench/*.cpp)
list(JOIN vv_gui_modules "," vv_gui_modules_list)
add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/layout-checked.stamp
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DRULES=${vv_layout_rules}
            -DGUI_HEADERS=${vv_gui_headers} -DGUI_MODULES=${vv_gui_modules_list}
            -P ${CMAKE_SOURCE_DIR}/cmake/check_layout.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/layout-checked.stamp
    DEPENDS ${vv_layout_sources} ${vv_layout_rules} ${vv_gui_headers}
            ${CMAKE_SOURCE_DIR}/cmake/check_layout.cmake
    COMMENT "Checking the includes against the libraries each target links"
    VERBATIM)
add_custom_target(vv_layout_check ALL DEPENDS ${CMAKE_BINARY_DIR}/layout-checked.stamp)
