# The message boxes and the toast that every window of the client and the
# updater uses.
set(dialog_dir ${CMAKE_CURRENT_LIST_DIR})
target_sources(velquin_services PRIVATE
  ${dialog_dir}/MessageBoxes.cpp
  ${dialog_dir}/MsgWnd.cpp
  ${dialog_dir}/MsgWnd2.cpp
  ${dialog_dir}/Notice.cpp
)
target_link_libraries(velquin_services PUBLIC dui)
