# Precompiled headers of the test programs. The headers every test program includes (GoogleTest,
# Qt Test, Qt Core, Qt Widgets) are compiled once per kind of program and reused by every test
# program of that kind. The kind follows from what a program links, directly or through its
# libraries, so a program that links Qt Core only never sees a widget header, and a new test
# program gets its headers without a line of its own.
#  - GoogleTest programs share one holder program per kind for the whole tree.
#  - Qt Test gives each program the macros of its own folder (QT_TESTCASE_SOURCEDIR and
#    _BUILDDIR), and a precompiled header serves only compilations with the same macros; so the
#    Qt Test programs of one folder share the headers of the first of their kind there
#    (vv_qtest_precompiled_headers, called at the end of the folder by vv_add_ui_test).

set(vv_pch_std <algorithm> <cmath> <cstdint> <functional> <map> <memory> <optional> <ostream>
               <string> <vector>)
set(vv_pch_qt_core <QByteArray> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo> <QList> <QString>
                   <QStringList> <QStringView> <QTemporaryDir> <QTimer> <QVariant>)
set(vv_pch_qt_widgets <QApplication> <QCheckBox> <QComboBox> <QLabel> <QLineEdit> <QPushButton>
                      <QStatusBar> <QWidget>)

# GCC 12 reports std::string's inlined copies in the precompiled headers at -O2 as out of bounds
# (a false positive of its -Warray-bounds and -Wstringop-overflow, seen only through a precompiled
# header); the programs that use them leave these two warnings out.
set(vv_pch_options $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-array-bounds;-Wno-stringop-overflow>)

# kind: links of the holder, then the headers.
set(vv_pch_kinds gtest gtest_core)
set(vv_pch_gtest_links GTest::gtest)
set(vv_pch_gtest_headers <gtest/gtest.h> ${vv_pch_std})
set(vv_pch_gtest_core_links GTest::gtest Qt6::Core)
set(vv_pch_gtest_core_headers <gtest/gtest.h> ${vv_pch_std} ${vv_pch_qt_core})
set(vv_pch_qtest_core_links Qt6::Test Qt6::Core)
set(vv_pch_qtest_core_headers <QTest> <QSignalSpy> ${vv_pch_std} ${vv_pch_qt_core})
set(vv_pch_qtest_widgets_links Qt6::Test Qt6::Widgets)
set(vv_pch_qtest_widgets_headers <QTest> <QSignalSpy> ${vv_pch_std} ${vv_pch_qt_core}
                                 ${vv_pch_qt_widgets})

# The libraries `target` links, directly or through other libraries, in `out`.
function(vv_linked_closure target out)
    set(seen "")
    set(queue ${target})
    list(LENGTH queue pending)
    while(pending GREATER 0)
        list(POP_FRONT queue t)
        list(LENGTH queue pending)
        if(t IN_LIST seen OR NOT TARGET ${t})
            continue()
        endif()
        list(APPEND seen ${t})
        get_target_property(type ${t} TYPE)
        set(libs "")
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(direct ${t} LINK_LIBRARIES)
            if(direct)
                list(APPEND libs ${direct})
            endif()
        endif()
        get_target_property(interface ${t} INTERFACE_LINK_LIBRARIES)
        if(interface)
            list(APPEND libs ${interface})
        endif()
        foreach(lib ${libs})
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
            if(NOT lib MATCHES "^\\$<")
                list(APPEND queue ${lib})
            endif()
        endforeach()
        list(LENGTH queue pending)
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The kind of precompiled headers of a program that links `closure`; empty when none fits.
function(vv_pch_kind closure out)
    set(kind "")
    if("Qt6::Test" IN_LIST closure)
        if("Qt6::Widgets" IN_LIST closure)
            set(kind qtest_widgets)
        else()
            set(kind qtest_core)
        endif()
    elseif("GTest::gtest" IN_LIST closure OR "GTest::gtest_main" IN_LIST closure)
        if("Qt6::Core" IN_LIST closure)
            set(kind gtest_core)
        else()
            set(kind gtest)
        endif()
    endif()
    set(${out} ${kind} PARENT_SCOPE)
endfunction()

# The compiler cache takes files built with a precompiled header only when told that the header's
# time stamps and macros may be left out of its key (the header is rebuilt whenever they change).
set(vv_pch_launcher "")
if(VV_CCACHE)
    set(vv_pch_launcher ${CMAKE_COMMAND} -E env
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${VV_CCACHE})
endif()

# Gives every test program in `dirs` (and their subfolders) the precompiled headers of its kind.
function(vv_precompile_test_headers dirs)
    set(kinds "")
    foreach(kind ${vv_pch_kinds})
        set(complete TRUE)
        foreach(lib ${vv_pch_${kind}_links})
            if(NOT TARGET ${lib})
                set(complete FALSE)
            endif()
        endforeach()
        if(NOT complete)
            continue()
        endif()
        list(APPEND kinds ${kind})
        set(holder vv_pch_${kind})
        set(source ${CMAKE_CURRENT_BINARY_DIR}/${holder}.cpp)
        file(GENERATE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
        add_executable(${holder} EXCLUDE_FROM_ALL ${source})
        target_link_libraries(${holder} PRIVATE ${vv_pch_${kind}_links} vv_warnings)
        target_precompile_headers(${holder} PRIVATE ${vv_pch_${kind}_headers})
        target_compile_options(${holder} PRIVATE ${vv_pch_options})
        if(vv_pch_launcher)
            set_target_properties(${holder} PROPERTIES CXX_COMPILER_LAUNCHER "${vv_pch_launcher}")
        endif()
    endforeach()
    list(TRANSFORM dirs PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    while(dirs)
        list(POP_FRONT dirs dir)
        get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
        list(APPEND dirs ${subdirs})
        get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target ${targets})
            get_target_property(type ${target} TYPE)
            if(NOT type STREQUAL "EXECUTABLE")
                continue()
            endif()
            get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
            get_target_property(own ${target} PRECOMPILE_HEADERS)
            if(reused OR own)
                continue()
            endif()
            vv_linked_closure(${target} closure)
            vv_pch_kind("${closure}" kind)
            if(kind IN_LIST kinds)
                target_precompile_headers(${target} REUSE_FROM vv_pch_${kind})
                target_compile_options(${target} PRIVATE ${vv_pch_options})
                if(vv_pch_launcher)
                    set_target_properties(${target} PROPERTIES
                                          CXX_COMPILER_LAUNCHER "${vv_pch_launcher}")
                endif()
            endif()
        endforeach()
    endwhile()
endfunction()

# Labels every test with the name of its folder (its area) and writes the list of the files each
# area's tests run to test-areas.txt in the build folder: one line per area, the area's name and
# then the programs and libraries its tests run (their own programs, and those they were made to
# depend on). `./test --quick` picks the areas to run from it.
function(vv_label_test_areas areas)
    set(lines "")
    foreach(area ${areas})
        set_property(DIRECTORY ${area} PROPERTY LABELS ${area})
        set(files "")
        set(dirs ${CMAKE_CURRENT_SOURCE_DIR}/${area})
        while(dirs)
            list(POP_FRONT dirs dir)
            get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
            list(APPEND dirs ${subdirs})
            get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
            foreach(target ${targets})
                get_target_property(deps ${target} MANUALLY_ADDED_DEPENDENCIES)
                if(NOT deps)
                    set(deps "")
                endif()
                foreach(t ${target} ${deps})
                    get_target_property(type ${t} TYPE)
                    if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$"
                       AND NOT t MATCHES "^vv_pch_")
                        list(APPEND files "$<TARGET_FILE:${t}>")
                    endif()
                endforeach()
            endforeach()
        endwhile()
        list(JOIN files " " files)
        string(APPEND lines "${area} ${files}\n")
    endforeach()
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/test-areas.txt CONTENT "${lines}")
endfunction()

# The precompiled headers of a Qt Test program: those of the first Qt Test program of its kind in
# its folder, or its own when it is the first.
function(vv_qtest_precompiled_headers target)
    vv_linked_closure(${target} closure)
    vv_pch_kind("${closure}" kind)
    if(NOT kind MATCHES "^qtest_")
        return()
    endif()
    get_directory_property(first VV_PCH_FIRST_${kind})
    if(first)
        target_precompile_headers(${target} REUSE_FROM ${first})
    else()
        target_precompile_headers(${target} PRIVATE ${vv_pch_${kind}_headers})
        set_directory_properties(PROPERTIES VV_PCH_FIRST_${kind} ${target})
    endif()
    target_compile_options(${target} PRIVATE ${vv_pch_options})
    if(vv_pch_launcher)
        set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${vv_pch_launcher}")
    endif()
endfunction()
