# kit_folder_view(target folder): lets target (and what links it) include
# "folder/name.hpp", and no other folder beside it.
function(kit_folder_view target folder)
  set(view ${CMAKE_BINARY_DIR}/include_views/${target})
  get_filename_component(name ${folder} NAME)
  file(MAKE_DIRECTORY ${view})
  if(NOT EXISTS ${view}/${name})
    file(CREATE_LINK ${folder} ${view}/${name} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${view})
endfunction()
