# Corvella's icon is one drawing, packaging/icons/corvella.svg, rendered at build time
# with rsvg-convert (Debian's librsvg2-bin) into the sizes each platform asks for.

find_program(CORVELLA_RSVG_CONVERT rsvg-convert REQUIRED
             DOC "rsvg-convert (librsvg2-bin), which renders the icon's drawing")
set(CORVELLA_ICON_SVG "${PROJECT_SOURCE_DIR}/packaging/icons/corvella.svg")

# What Windows picks from for title bars, the taskbar and Explorer at 100 % to 250 %
# scaling, and what Qt hands the window (the same list: the window icon and the
# executable's icon resource show the same pictures).
set(CORVELLA_WINDOWS_ICON_SIZES 16 20 24 32 40 48 64 256)
# The hicolor theme's usual fixed sizes on Linux, beside the scalable drawing.
set(CORVELLA_HICOLOR_ICON_SIZES 16 22 24 32 48 64 128 256)

# Renders the drawing as <folder>/corvella-<size>.png for each size, by custom commands
# of the calling folder, and sets <variable> to the list of those files.
function(corvella_icon_images variable folder)
  set(images "")
  foreach(size IN LISTS ARGN)
    set(image "${folder}/corvella-${size}.png")
    add_custom_command(OUTPUT "${image}"
                       COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}"
                       COMMAND "${CORVELLA_RSVG_CONVERT}" --width ${size} --height ${size} --output "${image}"
                               "${CORVELLA_ICON_SVG}"
                       DEPENDS "${CORVELLA_ICON_SVG}"
                       COMMENT "Rendering the icon at ${size} px"
                       VERBATIM)
    list(APPEND images "${image}")
  endforeach()
  set(${variable} "${images}" PARENT_SCOPE)
endfunction()
