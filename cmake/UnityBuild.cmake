# With CMAKE_UNITY_BUILD=ON (the test command's sanitizer build) the sources of each library and
# tool are compiled a batch at a time (the test programs are not: see tests/CMakeLists.txt).
# Files whose helpers in anonymous namespaces share a name with a helper of another file of the
# same target, or whose classes hold a type of an anonymous namespace, are compiled on their own.
set(TAVLIN_UNITY_ALONE
    src/exchange/ExternalData.cpp src/exchange/XlsxWorkbook.cpp src/exchange/TextInput.cpp
    src/reports/DataTable.cpp src/reports/GrowthReport.cpp
    src/cli/ReportCommand.cpp
    src/norms/VelocityNorms.cpp src/exchange/SurveySummary.cpp
    tools/norms_tool_who.cpp tools/tavlin_manual_main.cpp tools/tavlin_db_main.cpp)
foreach(file ${TAVLIN_UNITY_ALONE})
    get_filename_component(dir ${CMAKE_SOURCE_DIR}/${file} DIRECTORY)
    set_source_files_properties(${CMAKE_SOURCE_DIR}/${file} DIRECTORY ${dir}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()
