cmake_minimum_required(VERSION 3.25)

# Runs `afericao-cli soap-registry` and checks its listing against what the
# service descriptions fix: how many registrations of each kind the ten
# interfaces make, and a few lines field by field. Run by ctest with
# AFERICAO_SOAP_RAVEX_HOST set, so the namespace setting is checked too.
#   cmake -DCLI=<path to afericao-cli> -P check-soap-registry.cmake

execute_process(COMMAND ${CLI} soap-registry
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "afericao-cli soap-registry failed (${status}): ${errors}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
list(FILTER lines EXCLUDE REGEX "^$")

# Interfaces: 3 fleet-monitoring ports + 7 small services; 5 of them document/literal;
# operation data only for WSTransacional.execute (its method, arg0 and the result
# element). Classes: 31 fleet-monitoring classes + 4 element classes, CepStruct,
# NFeStruct, requestTO, fieldTO. XSInfo: 13 + 3 fleet arrays, CepStructArray,
# NFeStructArray, responseTO and the two invoice result types. Item names: 6 fleet
# members and requestTO.fields.
set(expected
  RegisterInterface=10 RegisterDefaultSOAPAction=10 RegisterInvokeOptions=5
  RegisterMethodInfo=1 RegisterParamInfo=2
  RegisterXSClass=39 RegisterXSInfo=21 RegisterExternalPropName=7)
set(total 0)
foreach(pair IN LISTS expected)
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 operation)
  list(GET pair 1 count)
  set(found ${lines})
  list(FILTER found INCLUDE REGEX "^${operation}\t")
  list(LENGTH found n)
  if(NOT n EQUAL count)
    message(FATAL_ERROR "${operation}: ${n} lines, expected ${count}")
  endif()
  math(EXPR total "${total} + ${count}")
endforeach()
list(LENGTH lines n)
if(NOT n EQUAL total)
  message(FATAL_ERROR "${n} lines in all, expected ${total}")
endif()

set(ns "http://ravex.example/sivirafull/Service.asmx")
set(required_lines
  "RegisterInterface\tSiviraFullWebServiceSoap\t${ns}\tutf-8\t\t"
  "RegisterDefaultSOAPAction\tSiviraFullWebServiceSoap\t${ns}/%operationName%"
  "RegisterDefaultSOAPAction\tSiviraFullWebServiceHttpPost\t"
  "RegisterXSClass\tRetorno2\t${ns}\tRetorno2\tRetorno\tfalse\tocDefault"
  "RegisterExternalPropName\tAnomalia\tItensDevolvidos\t[ArrayItemName=\"ItemAnomalia\"]"
  "RegisterInterface\tLeitorCarnesWS\thttp://tempuri.org/\tUTF-8\t\t"
  "RegisterInterface\tATMWebSvrPortType\turn:ATMWebSvr\tISO-8859-1\t\t"
  "RegisterMethodInfo\tWSTransacional\texecute\t\t[ReturnName=\"return\"]\t9"
  "RegisterParamInfo\tWSTransacional\texecute\treturn\t\t[ArrayItemName=\"fields\"]\t8"
  "RegisterXSInfo\tObterDadosNFeResult\thttp://tempuri.org/\tObterDadosNFeResult\t")
foreach(line IN LISTS required_lines)
  list(FIND lines "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing line: ${line}")
  endif()
endforeach()
message(STATUS "afericao-cli soap-registry: ${n} registrations as expected")
