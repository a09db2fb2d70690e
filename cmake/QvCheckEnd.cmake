# The end of a source check (cmake/Check*.cmake, run as scripts): with offenders, fails with `heading` and
# one offender a line; else touches the build's stamp (QV_STAMP, when the build runs it) and says `passed`.
function(qv_check_end offenders heading passed)
  if(offenders)
    list(JOIN offenders "\n  " text)
    message(FATAL_ERROR "${heading}:\n  ${text}")
  endif()
  if(QV_STAMP)
    file(TOUCH ${QV_STAMP})
  endif()
  message(STATUS "${passed}")
endfunction()
