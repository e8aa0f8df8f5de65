cmake_minimum_required(VERSION 3.25)

# Runs `afericao-cli soap-registry` and checks its listing against what the
# service descriptions fix: how many registrations of each kind the fourteen
# interfaces make, and a few lines field by field. Then the whole listing must be
# byte for byte the one kept in EXPECTED: any change to the registrations a load
# makes, their order included, shows up here. Run by ctest with
# AFERICAO_SOAP_RAVEX_HOST set, so the namespace setting is checked too.
#   cmake -DCLI=<path to afericao-cli> -DEXPECTED=<listing> -P check-soap-registry.cmake
# After a deliberate change to the definitions, write the listing anew with
#   AFERICAO_SOAP_RAVEX_HOST=http://ravex.example/ afericao-cli soap-registry > <listing>

execute_process(COMMAND ${CLI} soap-registry
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "afericao-cli soap-registry failed (${status}): ${errors}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
list(FILTER lines EXCLUDE REGEX "^$")

# Interfaces: the four cargo-management contracts (document/literal), 3 fleet-monitoring
# ports + 7 small services (5 of them document/literal).
# Operation data: every cargo-management operation (101 + 42 + 34 + 11) and
# WSTransacional.execute. Parameter data: the registered parameters and the result
# element of each of those operations (187 + 110 + 82 + 28, and 2).
# Classes: each cargo-management unit registers the data-contract types it uses, each
# with its element class (2 x (234 + 119 + 87 + 47)); then 31 fleet-monitoring classes
# + 4 element classes, CepStruct, NFeStruct, requestTO, fieldTO.
# XSInfo: cargo arrays and enumerations (89 + 91, 49 + 62, 30 + 50, 17 + 32); 13 + 3
# fleet arrays, CepStructArray, NFeStructArray, responseTO, the two invoice result types.
# Item names: the array members of the registered cargo classes (55 + 26 + 8 + 9),
# 6 fleet members and requestTO.fields.
set(expected
  RegisterInterface=14 RegisterDefaultSOAPAction=14 RegisterInvokeOptions=9
  RegisterMethodInfo=189 RegisterParamInfo=409
  RegisterXSClass=1013 RegisterXSInfo=441 RegisterExternalPropName=105)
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
set(tns "http://tempuri.org/")
set(dc "http://schemas.datacontract.org/2004/07/")
set(required_lines
  "RegisterInterface\tICargas\t${tns}\tutf-8\t\t"
  "RegisterDefaultSOAPAction\tICargas\t${tns}ICargas/%operationName%"
  "RegisterInvokeOptions\tIMDFe\tioDocument"
  "RegisterMethodInfo\tICargas\tAdicionarCarga\t\t[ReturnName=\"AdicionarCargaResult\"]\t5"
  "RegisterParamInfo\tICargas\tAdicionarCarga\tcargaIntegracao\t\t[Namespace=\"${dc}Dominio.ObjetosDeValor.WebService.Carga\"]\t4"
  "RegisterParamInfo\tICargas\tAdicionarCarga\tAdicionarCargaResult\t\t[Namespace=\"${dc}DUV.WebService\"]\t5"
  "RegisterParamInfo\tICargas\tAtualizarPLPeObejtoPostalCorreios\tpostagensCorreios\t\t[Namespace=\"${dc}Dominio.ObjetosDeValor.WebService.Carga\", ArrayItemName=\"PostagemCorreios\"]\t4"
  "RegisterParamInfo\tICTe\tBuscarCTes\ttipoDocumentoRetorno\t\t[Namespace=\"${dc}Dominio.ObjetosDeValor.Vuridadava.Enumeradores\"]\t0"
  "RegisterParamInfo\tINFe\tEnviarArquivoXMLNFe\tarquivo\t\t[Namespace=\"http://schemas.microsoft.com/Message\"]\t0"
  "RegisterXSClass\tProtocolos3\t${dc}Dominio.ObjetosDeValor.WebService.Carga\tProtocolos3\tProtocolos\tfalse\tocDefault"
  "RegisterExternalPropName\tPaginacaoOfProtocolosVQbIXuKl\tItens\t[ArrayItemName=\"Protocolos\"]"
  "RegisterXSInfo\tTipoContaBanco\t${dc}Dominio.ObjetosDeValor.Vuridadava.Enumeradores\tTipoContaBanco\t"
  "RegisterXSInfo\tArrayOfint\thttp://schemas.microsoft.com/2003/10/Serialization/Arrays\tArrayOfint\t"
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

file(READ "${EXPECTED}" kept)
if(NOT listing STREQUAL kept)
  # Name the first line that differs; the comparison itself is on the bytes.
  string(REPLACE ";" "\\;" listing_lines "${listing}")
  string(REPLACE "\n" ";" listing_lines "${listing_lines}")
  string(REPLACE ";" "\\;" kept_lines "${kept}")
  string(REPLACE "\n" ";" kept_lines "${kept_lines}")
  list(LENGTH listing_lines listed)
  list(LENGTH kept_lines expected_count)
  set(line 0)
  while(line LESS listed AND line LESS expected_count)
    list(GET listing_lines ${line} got)
    list(GET kept_lines ${line} want)
    if(NOT got STREQUAL want)
      break()
    endif()
    math(EXPR line "${line} + 1")
  endwhile()
  math(EXPR number "${line} + 1")
  set(got "(none)")
  set(want "(none)")
  if(line LESS listed)
    list(GET listing_lines ${line} got)
  endif()
  if(line LESS expected_count)
    list(GET kept_lines ${line} want)
  endif()
  message(FATAL_ERROR "the listing differs from ${EXPECTED} at line ${number}:\n"
                      "  listed:   ${got}\n  expected: ${want}")
endif()
message(STATUS "afericao-cli soap-registry: ${n} registrations as expected, identical to ${EXPECTED}")
