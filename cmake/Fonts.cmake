# The editor's six typefaces, compiled into the module as FontResources (made by
# tools/fonts/make_font_subsets.py, committed with their licence texts in resources/fonts/).
set(VF_FONT_FILES
    "${CMAKE_SOURCE_DIR}/resources/fonts/NotoSansJP-Subset.ttf"
    "${CMAKE_SOURCE_DIR}/resources/fonts/NotoSansJP-Bold-Subset.ttf"
    "${CMAKE_SOURCE_DIR}/resources/fonts/NotoSans-Subset.ttf"
    "${CMAKE_SOURCE_DIR}/resources/fonts/NotoSans-Bold-Subset.ttf"
    "${CMAKE_SOURCE_DIR}/resources/fonts/JetBrainsMono-Regular.ttf"
    "${CMAKE_SOURCE_DIR}/resources/fonts/JetBrainsMono-Bold-Subset.ttf")

juce_add_binary_data(VirenFluxFonts
    HEADER_NAME FontResources.h
    NAMESPACE FontResources
    SOURCES ${VF_FONT_FILES})

# JUCE re-encodes the files only when configuring rewrites its list of them, so a changed font
# file reconfigures the build.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VF_FONT_FILES})

target_link_libraries(VirenFlux PRIVATE VirenFluxFonts)
