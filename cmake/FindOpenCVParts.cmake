# Finds the OpenCV 4 modules Tintarium uses from Debian's per-module -dev packages,
# which ship no CMake package file of their own. Defines imported targets
# OpenCV::core, OpenCV::imgproc and OpenCV::imgcodecs.
find_path(OpenCVParts_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4)
set(_opencv_parts core imgproc imgcodecs)
set(_opencv_required OpenCVParts_INCLUDE_DIR)
foreach(part IN LISTS _opencv_parts)
    find_library(OpenCVParts_${part}_LIBRARY NAMES opencv_${part})
    list(APPEND _opencv_required OpenCVParts_${part}_LIBRARY)
endforeach()
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(OpenCVParts REQUIRED_VARS ${_opencv_required})
if(OpenCVParts_FOUND)
    foreach(part IN LISTS _opencv_parts)
        if(NOT TARGET OpenCV::${part})
            add_library(OpenCV::${part} UNKNOWN IMPORTED)
            set_target_properties(OpenCV::${part} PROPERTIES
                IMPORTED_LOCATION "${OpenCVParts_${part}_LIBRARY}"
                INTERFACE_INCLUDE_DIRECTORIES "${OpenCVParts_INCLUDE_DIR}")
        endif()
    endforeach()
    set_property(TARGET OpenCV::imgproc APPEND PROPERTY INTERFACE_LINK_LIBRARIES OpenCV::core)
    set_property(TARGET OpenCV::imgcodecs APPEND PROPERTY INTERFACE_LINK_LIBRARIES OpenCV::imgproc)
endif()
