# The program as a page: WebGL 2, the profile in IndexedDB (the page mounts it), the data
# and the interface font preloaded into the page's file system. scripts/web puts the
# output beside app/web/index.html.
set(QL_WEB_FONT /usr/share/fonts/truetype/wqy/wqy-microhei.ttc)
target_link_options(quiverline PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sEXIT_RUNTIME=0
  -sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,addRunDependency,removeRunDependency]
  -lidbfs.js
  "SHELL:--preload-file ${QL_SOURCE_DATA_DIR}@/data"
  "SHELL:--preload-file ${QL_WEB_FONT}@${QL_WEB_FONT}")
set_property(TARGET quiverline APPEND PROPERTY LINK_DEPENDS ${QL_WEB_FONT})
