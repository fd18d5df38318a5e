# The translation template: every text of the editor's user interface (src/ui and src/app) that goes through
# Qt's translation, gathered by lupdate into build/src/ui/translations/sonvale.ts. It is part of `all` and
# only gathered again when a source file changes (or one is added or removed). Translations made from it are
# loaded by the editor later; the template itself is not installed.
find_package(Qt6 REQUIRED COMPONENTS LinguistTools)

set(SONVALE_TRANSLATION_TEMPLATE ${PROJECT_BINARY_DIR}/src/ui/translations/sonvale.ts)
set(sonvale_text_folders ${PROJECT_SOURCE_DIR}/src/ui ${PROJECT_SOURCE_DIR}/src/app)
file(GLOB_RECURSE sonvale_text_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/ui/*.cpp
     ${PROJECT_SOURCE_DIR}/src/ui/*.h ${PROJECT_SOURCE_DIR}/src/app/*.cpp ${PROJECT_SOURCE_DIR}/src/app/*.h)

# lupdate reads the headers by their path from src to know each tr()'s class (without -I the context of a
# tr() in a .cpp file is lost); -no-obsolete keeps texts that left the sources out of the template; lupdate merges into an existing file,
# so the file is touched afterwards for the build to see it up to date even when nothing changed in it.
add_custom_command(
  OUTPUT ${SONVALE_TRANSLATION_TEMPLATE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/src/ui/translations
  COMMAND Qt6::lupdate -silent -no-obsolete -locations relative -I ${PROJECT_SOURCE_DIR}/src -extensions cpp,h
          ${sonvale_text_folders}
          -ts ${SONVALE_TRANSLATION_TEMPLATE}
  COMMAND ${CMAKE_COMMAND} -E touch ${SONVALE_TRANSLATION_TEMPLATE}
  DEPENDS ${sonvale_text_sources}
  COMMENT "Gathering the editor's texts into the translation template"
  VERBATIM)
add_custom_target(sonvale_translation_template ALL DEPENDS ${SONVALE_TRANSLATION_TEMPLATE})
