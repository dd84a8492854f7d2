# Each library offers the headers of its own folders and nothing else of the source tree: its
# include folder (build/include/<target>) holds links to those headers only, under their folder's
# name ("prn/PrnHeader.h"). A source can therefore include a header only where its target links,
# directly or through a public link, the target that offers it: a wrong-way include across the
# layers is "No such file" at compile time, not a matter for review.

# Gives `target` the headers (*.h) of each folder in ARGN, relative to the source root, as its
# public include interface; an entry ending in ".h" offers that one header of its folder.
function(tintarium_headers target)
    set(root "${CMAKE_BINARY_DIR}/include/${target}")
    file(REMOVE_RECURSE "${root}") # a header removed from the tree goes from here too
    foreach(entry IN LISTS ARGN)
        if(entry MATCHES "\\.h$")
            get_filename_component(folder "${entry}" DIRECTORY)
            set(headers "${PROJECT_SOURCE_DIR}/${entry}")
        else()
            set(folder "${entry}")
            file(GLOB headers CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.h")
        endif()
        file(MAKE_DIRECTORY "${root}/${folder}")
        foreach(header IN LISTS headers)
            get_filename_component(name "${header}" NAME)
            file(CREATE_LINK "${header}" "${root}/${folder}/${name}" SYMBOLIC)
        endforeach()
    endforeach()
    target_include_directories(${target} PUBLIC "${root}")
endfunction()
