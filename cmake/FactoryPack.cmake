# The preset container key and the factory preset pack.
#
# VF_PACK_KEY is the one key of every preset container (user files and the factory pack alike):
# files written by one build open only in builds with the same key. At configure time it becomes
# four 16-byte tables whose pairwise XOR gives the key, so the module never holds it whole; the
# factory pack source is sealed at build time by vf_packseal, built from the same code and key.

set(VF_PACK_KEY "263366b311925bec446f7f99c4ab054fd5140708b34e8814367dc046715f4828"
    CACHE STRING "Preset container key: 32 bytes as 64 hexadecimal digits")

string(TOLOWER "${VF_PACK_KEY}" vf_pack_key)
if(NOT vf_pack_key MATCHES "^[0-9a-f]+$")
    message(FATAL_ERROR "VF_PACK_KEY must be 64 hexadecimal digits")
endif()
string(LENGTH "${vf_pack_key}" vf_pack_key_length)
if(NOT vf_pack_key_length EQUAL 64)
    message(FATAL_ERROR "VF_PACK_KEY must be 64 hexadecimal digits, not ${vf_pack_key_length}")
endif()

set(VF_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")

# Key byte i = slot(2i) XOR slot(2i + 1) of the 64 table bytes, slot(n) = (29 n + 7) mod 64 (the
# same formula as presets/PackKey.cpp). One half is a mask derived from the key, the other the
# key byte XOR that mask.
string(SHA256 vf_pack_mask "viren-flux-pack-mask:${vf_pack_key}")
set(vf_pack_slots)
foreach(slot RANGE 63)
    list(APPEND vf_pack_slots 0)
endforeach()
foreach(i RANGE 31)
    math(EXPR at "2 * ${i}")
    string(SUBSTRING "${vf_pack_key}" ${at} 2 key_byte)
    string(SUBSTRING "${vf_pack_mask}" ${at} 2 mask_byte)
    math(EXPR masked "0x${key_byte} ^ 0x${mask_byte}")
    math(EXPR mask "0x${mask_byte}")
    math(EXPR slot_a "(29 * (2 * ${i}) + 7) % 64")
    math(EXPR slot_b "(29 * (2 * ${i} + 1) + 7) % 64")
    list(REMOVE_AT vf_pack_slots ${slot_a})
    list(INSERT vf_pack_slots ${slot_a} ${mask})
    list(REMOVE_AT vf_pack_slots ${slot_b})
    list(INSERT vf_pack_slots ${slot_b} ${masked})
endforeach()

set(vf_pack_tables "// Generated from VF_PACK_KEY by cmake/FactoryPack.cmake.\n{\n")
foreach(table RANGE 3)
    set(row "    {")
    foreach(index RANGE 15)
        math(EXPR slot "${table} * 16 + ${index}")
        list(GET vf_pack_slots ${slot} value)
        string(APPEND row " ${value},")
    endforeach()
    string(APPEND vf_pack_tables "${row} },\n")
endforeach()
string(APPEND vf_pack_tables "}\n")
file(CONFIGURE OUTPUT "${VF_GENERATED_DIR}/vf_generated/PackKeyTables.inc" CONTENT "${vf_pack_tables}")

# The plain key for the tests, which check containers with an independent implementation.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " vf_pack_key_bytes "${vf_pack_key}")
file(CONFIGURE OUTPUT "${VF_GENERATED_DIR}/tests/PackTestKey.h" CONTENT
"// Generated from VF_PACK_KEY by cmake/FactoryPack.cmake. Tests only: never include in the module.
#pragma once
#include <cstdint>
inline constexpr std::uint8_t packTestKey[32] = { ${vf_pack_key_bytes}};
")

target_include_directories(VirenFlux PRIVATE "${VF_GENERATED_DIR}")

# ---------------------------------------------------------------------------------------------
# The sealing tool: the container and document code compiled again with JUCE's core alone, as
# the module itself cannot be linked before its factory pack exists. A tree that takes the build
# machine's (cmake/HostTools.cmake) builds none, and the two trees' keys must be one.
if(VF_HOST_TOOLS)
    string(TOLOWER "${VF_PACKSEAL_KEY}" vf_host_pack_key)
    if(NOT vf_host_pack_key STREQUAL vf_pack_key)
        message(FATAL_ERROR "VF_HOST_TOOLS: ${VF_HOST_TOOLS} seals with another VF_PACK_KEY than this tree's")
    endif()
else()
    juce_add_console_app(vf_packseal PRODUCT_NAME "vf_packseal")
    target_sources(vf_packseal PRIVATE
        "${CMAKE_SOURCE_DIR}/tools/packseal/main.cpp"
        "${CMAKE_SOURCE_DIR}/records/StateBlob.cpp"
        "${CMAKE_SOURCE_DIR}/presets/PackContainer.cpp"
        "${CMAKE_SOURCE_DIR}/presets/PackKey.cpp"
        "${CMAKE_SOURCE_DIR}/presets/PresetDocument.cpp"
        "${CMAKE_SOURCE_DIR}/presets/PresetPackData.cpp"
        "${CMAKE_SOURCE_DIR}/platform/RegularFile.cpp"
        "${CMAKE_SOURCE_DIR}/platform/SystemRandom.cpp")
    target_include_directories(vf_packseal PRIVATE "${CMAKE_SOURCE_DIR}" "${VF_GENERATED_DIR}")
    target_compile_definitions(vf_packseal PRIVATE JUCE_USE_CURL=0 JUCE_WEB_BROWSER=0)
    target_link_libraries(vf_packseal PRIVATE
        juce::juce_core
        juce::juce_recommended_config_flags
        PkgConfig::SODIUM
        ZLIB::ZLIB
        $<$<PLATFORM_ID:Windows>:bcrypt>)
    target_compile_options(vf_packseal PRIVATE -Wall -Wextra)
endif()

# ---------------------------------------------------------------------------------------------
# The factory pack: resources/factory/FactoryPack.xml sealed into factory.vflux and compiled in
# as the resource factory_vflux.
set(VF_FACTORY_SOURCE "${CMAKE_SOURCE_DIR}/resources/factory/FactoryPack.xml")
set(VF_FACTORY_PACK "${VF_GENERATED_DIR}/factory/factory.vflux")
add_custom_command(OUTPUT "${VF_FACTORY_PACK}.stamp"
    BYPRODUCTS "${VF_FACTORY_PACK}"
    COMMAND "${VF_PACKSEAL_COMMAND}" "${VF_FACTORY_SOURCE}" "${VF_FACTORY_PACK}"
    COMMAND "${CMAKE_COMMAND}" -E touch "${VF_FACTORY_PACK}.stamp"
    DEPENDS "${VF_PACKSEAL_COMMAND}" "${VF_FACTORY_SOURCE}"
    COMMENT "Sealing the factory preset pack"
    VERBATIM)

# juce_add_binary_data wants its inputs to exist when configuring and does not track their
# content: start from an empty placeholder and make its generator depend on the sealing (whose
# stamp a fresh tree lacks, so the first build seals even with a sealing tool older than the
# placeholder: another tree's).
if(NOT EXISTS "${VF_FACTORY_PACK}")
    file(WRITE "${VF_FACTORY_PACK}" "")
endif()
juce_add_binary_data(VirenFluxFactoryPack
    NAMESPACE FactoryPackData
    HEADER_NAME FactoryPackData.h
    SOURCES "${VF_FACTORY_PACK}")
add_custom_command(OUTPUT
    "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_VirenFluxFactoryPack/JuceLibraryCode/BinaryData1.cpp"
    APPEND DEPENDS "${VF_FACTORY_PACK}.stamp")
target_link_libraries(VirenFlux PRIVATE VirenFluxFactoryPack)

# The preset tests: the plain key, and the embedded pack to open as the module does.
add_library(vf_tests_presets_deps INTERFACE)
target_include_directories(vf_tests_presets_deps INTERFACE "${VF_GENERATED_DIR}/tests")
target_link_libraries(vf_tests_presets_deps INTERFACE VirenFluxFactoryPack)
