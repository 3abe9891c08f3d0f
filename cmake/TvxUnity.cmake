# Unity builds (-DCMAKE_UNITY_BUILD=ON, which scripts/test sets): each target compiles its C++
# sources in batches of TVX_UNITY_BATCH files, so the headers and the inline code they share are
# parsed and optimised once per batch rather than once per file. Off by default: editing one file
# then recompiles one file.
#
# Two files of one batch must not define a helper of the same name at file scope (an anonymous
# namespace does not keep them apart there). A test file keeps such helpers in a namespace named
# after it, so it stays in its batch. Any other file that does compiles on its own: it is listed
# below, or in TVX_UNITY_ALONE, which scripts/test fills with the files of a batch that failed to
# compile, so CI stays green and its log names them; TVX_UNITY_OFF likewise names libraries
# whose batches broke a link. A batch is numbered by the place of its files
# in the target's whole source list, so a file set apart leaves the other batches as they were.
if(NOT CMAKE_UNITY_BUILD)
    return()
endif()

# Batches of 32: most of a batch's time goes to the headers and inline code every batch compiles
# again (at -O3, four batches of eight of the plug-in library took 39.6 CPU s, one of 32 22.6).
# One of 64 took 26.2 CPU s against 28.3 for two of 32, but it regroups what the optimiser inlines
# into the voice engine: the measured per-voice figures of the engine hold for batches of 32.
set(TVX_UNITY_BATCH 32 CACHE STRING "Source files per unity batch")
# The test programs' code compiles without optimisation, where the time goes to the headers and
# to the inline and template code every batch emits again: larger batches share more of it (two
# of the plug-in's test batches of 16 took 64.8 CPU s under AddressSanitizer, one of 32 53.1).
set(TVX_UNITY_TEST_BATCH 32 CACHE STRING "Source files per unity batch of the test programs")
set(TVX_UNITY_ALONE "" CACHE STRING "Source files (absolute paths) compiled on their own in a unity build")

# Files whose file-scope helpers share a name with another file of their target.
set(tvx_unity_alone
    bench/pengui/text/FontBench.cpp
    bench/plugin/engine/ZDMalvarinDspBench.cpp
    bench/plugin/engine/fx/MixEffectBench.cpp
    bench/plugin/engine/voice/OscWrapperBench.cpp
    bench/plugin/engine/voice/SynthCoreBench.cpp
    bench/plugin/engine/voice/VoiceBench.cpp
    bench/plugin/engine/voice/VoiceSourcesBench.cpp
    lib/mppi/gui/panel/PanelTextFnc.cpp
    lib/mppi/mppi_rtas/HostGuiRtasMac.cpp
    plugin/editor/presetpanel/ZdmPresetPaneToolkit.cpp
    plugin/engine/fx/BandTapDelayUnit.cpp
    plugin/engine/fx/BandsPathStage.cpp
    plugin/presets/codec/ZdmPresetCodec.cpp
    tests/plugin/presets/banks/BankFileStLdTest.cpp
    tests/support/LockCount.cpp
    tools/host/RenderLoop.cpp
)
# The same, where only batches larger than eight put them with their namesake.
if(TVX_UNITY_BATCH GREATER 8)
    list(APPEND tvx_unity_alone
         app/Questrel3/ScriptExecuter.cpp
         lib/mppi/midi/queue/MidiGuiFifo.cpp
         plugin/editor/panes/midi/MPCSrcCtrlListener.cpp
         plugin/engine/fx/TapDlyMem.cpp)
endif()
# Libraries whose archive members must stay apart: a program that links the host library without
# a plug-in's entry takes only the members it needs, and a batch would drag in the member that
# calls the entry.
set(tvx_unity_off tvx_rtas tvx_mppi_rtas)
set(TVX_UNITY_OFF "" CACHE STRING "Targets compiled file by file in a unity build")
list(APPEND tvx_unity_off ${TVX_UNITY_OFF})

list(TRANSFORM tvx_unity_alone PREPEND "${PROJECT_SOURCE_DIR}/")
list(APPEND tvx_unity_alone ${TVX_UNITY_ALONE})

# Every target of every folder.
set(tvx_unity_targets "")
set(tvx_unity_todo "${PROJECT_SOURCE_DIR}")
while(tvx_unity_todo)
    list(POP_FRONT tvx_unity_todo tvx_dir)
    get_property(tvx_subdirs DIRECTORY "${tvx_dir}" PROPERTY SUBDIRECTORIES)
    list(APPEND tvx_unity_todo ${tvx_subdirs})
    get_property(tvx_dir_targets DIRECTORY "${tvx_dir}" PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND tvx_unity_targets ${tvx_dir_targets})
endwhile()

foreach(target IN LISTS tvx_unity_targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
        continue()
    endif()
    if(target IN_LIST tvx_unity_off)
        set_property(TARGET ${target} PROPERTY UNITY_BUILD OFF)
        continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(test_program ${target} TVX_TEST_PROGRAM)
    set(batch_size ${TVX_UNITY_BATCH})
    if(test_program)
        set(batch_size ${TVX_UNITY_TEST_BATCH})
    endif()
    set(index 0)
    foreach(source IN LISTS sources)
        if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(cpp|cc|cxx)$")
            continue()
        endif()
        get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${source_dir}")
        math(EXPR batch "${index} / ${batch_size}")
        math(EXPR index "${index} + 1")
        if(NOT path IN_LIST tvx_unity_alone)
            set_source_files_properties("${path}" TARGET_DIRECTORY ${target}
                                        PROPERTIES UNITY_GROUP "b${batch}")
        endif()
    endforeach()
    set_property(TARGET ${target} PROPERTY UNITY_BUILD_MODE GROUP)
    # GCC warns of a class deriving from a file's anonymous-namespace fixture once that file is
    # included by the batch; it holds in a plain build.
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-subobject-linkage>)
endforeach()
