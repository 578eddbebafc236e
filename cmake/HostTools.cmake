# The generators that make the resources at build time (the wavetable bank, the sealed factory
# pack). A tree may take them from a Release tree of this project built for the build machine
# (VF_HOST_TOOLS, e.g. scripts/build's build/): none is then built again, and they run natively,
# not under a cross-build's emulator nor under the sanitizers. Without it, the tree builds its own
# and runs them (under CMAKE_CROSSCOMPILING_EMULATOR when cross-building).
set(VF_HOST_TOOLS "" CACHE PATH "A Release build tree of this project for the build machine, whose generators make the resources")

if(VF_HOST_TOOLS)
    if(NOT EXISTS "${VF_HOST_TOOLS}/CMakeCache.txt")
        message(FATAL_ERROR "VF_HOST_TOOLS: ${VF_HOST_TOOLS} is no build tree")
    endif()
    load_cache("${VF_HOST_TOOLS}" READ_WITH_PREFIX vf_host_ CMAKE_BUILD_TYPE VF_PACK_KEY)
    set(VF_WAVETABLES_COMMAND "${VF_HOST_TOOLS}/tools/vf_wavetables")
    set(VF_PACKSEAL_COMMAND "${VF_HOST_TOOLS}/vf_packseal_artefacts/${vf_host_CMAKE_BUILD_TYPE}/vf_packseal")
    foreach(tool IN ITEMS "${VF_WAVETABLES_COMMAND}" "${VF_PACKSEAL_COMMAND}")
        if(NOT EXISTS "${tool}")
            message(FATAL_ERROR "VF_HOST_TOOLS: ${tool} is not built (build vf_wavetables and vf_packseal there first)")
        endif()
    endforeach()
    # The sealing tool seals with its own tree's key, which must be this tree's (checked in
    # cmake/FactoryPack.cmake once the key is read).
    set(VF_PACKSEAL_KEY "${vf_host_VF_PACK_KEY}")
else()
    set(VF_WAVETABLES_COMMAND vf_wavetables)
    set(VF_PACKSEAL_COMMAND vf_packseal)
endif()
