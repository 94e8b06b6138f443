# The Debian package: `cmake --build build --target package` writes tavlin_VERSION_ARCH.deb with
# the files of `cmake --install`. The libraries it needs are read from the executable
# (dpkg-shlibdeps); the font and Qt's Czech translations are loaded at run time, so they are named.
set(TAVLIN_MAINTAINER "Tavlin <tavlin@example.org>" CACHE STRING "Maintainer of the Debian package, Name <address>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavlin)
set(CPACK_PACKAGE_VENDOR Tavlin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TAVLIN_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "growth assessment of children with percentile charts")
set(CPACK_PACKAGE_DESCRIPTION
    "Tavlin keeps a small database of children and their measurements (height or\n"
    "length, weight, head, arm, abdomen and hip circumference) and assesses their\n"
    "growth against LMS growth references: age, BMI, percentiles, Z-scores and the\n"
    "height age. It draws twelve kinds of percentile growth charts, prints charts\n"
    "and summary tables, exports to a spreadsheet and evaluates measurements in\n"
    "batch. The user interface is Czech.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, qt6-translations-l10n")
# Manuals, exported workbooks and the web link open in the desktop's programs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

# Debian's package documentation: the copyright and a changelog of this version.
include(GNUInstallDirs)
set(PACKAGE_DOC_DIR ${CMAKE_BINARY_DIR}/package-doc)
set(PACKAGE_DOC_DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tavlin)
# The release date in the changelog's form, "Mon, 14 Dec 2026 12:00:00 +0000" (Zeller's weekday).
string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" _ ${TAVLIN_RELEASE_DATE})
math(EXPR year "${CMAKE_MATCH_1}")
math(EXPR month "${CMAKE_MATCH_2}")
math(EXPR day "${CMAKE_MATCH_3}")
if(month LESS 3)
    math(EXPR zyear "${year} - 1")
    math(EXPR zmonth "${month} + 12")
else()
    set(zyear ${year})
    set(zmonth ${month})
endif()
math(EXPR weekday "(${day} + 13 * (${zmonth} + 1) / 5 + ${zyear} + ${zyear} / 4 - ${zyear} / 100 + ${zyear} / 400) % 7")
set(weekday_names Sat Sun Mon Tue Wed Thu Fri)
list(GET weekday_names ${weekday} weekday_name)
math(EXPR month_index "${month} - 1")
set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET month_names ${month_index} month_name)
set(CHANGELOG_DATE "${weekday_name}, ${CMAKE_MATCH_3} ${month_name} ${year} 12:00:00 +0000")
file(WRITE ${PACKAGE_DOC_DIR}/changelog
    "tavlin (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
    "  * Tavlin ${PROJECT_VERSION}.\n\n"
    " -- ${TAVLIN_MAINTAINER}  ${CHANGELOG_DATE}\n")
find_program(GZIP_PROGRAM gzip)
if(GZIP_PROGRAM)
    add_custom_command(
        OUTPUT ${PACKAGE_DOC_DIR}/changelog.gz
        COMMAND ${GZIP_PROGRAM} -9 -n -f -k ${PACKAGE_DOC_DIR}/changelog
        DEPENDS ${PACKAGE_DOC_DIR}/changelog
        COMMENT "Compressing the package changelog")
    add_custom_target(package_changelog ALL DEPENDS ${PACKAGE_DOC_DIR}/changelog.gz)
    install(FILES ${PACKAGE_DOC_DIR}/changelog.gz DESTINATION ${PACKAGE_DOC_DESTINATION})
endif()
install(FILES ${CMAKE_SOURCE_DIR}/data/debian/copyright DESTINATION ${PACKAGE_DOC_DESTINATION})

include(CPack)
