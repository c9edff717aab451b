# The fuzz targets and their seed inputs. Included by the fuzz build (libFuzzer) and by
# the tests, which replay the seeds, every kept finding (fuzz/regressions/<target>) and the
# kept corpus (fuzz/corpus/<target>) through the same entry points without libFuzzer.
set(TQ520_FUZZ_TARGETS language_file pargen modbus_file lorawan_file compiler inspector settings updater_file clipboard csv device_lists frames)

# Builds the seed folder of every target in dir from the project's own files: the
# example project, the shipped language files and the golden images.
function(tq520_fuzz_make_seeds dir)
  set(src ${PROJECT_SOURCE_DIR})
  foreach(t ${TQ520_FUZZ_TARGETS})
    file(MAKE_DIRECTORY ${dir}/${t})
  endforeach()
  file(COPY ${src}/LANGUAGE/Deutsch.lng ${src}/LANGUAGE/Italiano.lng DESTINATION ${dir}/language_file)
  file(COPY ${src}/examples/Demo_Plant/ParGen.xml DESTINATION ${dir}/pargen)
  file(COPY ${src}/examples/Demo_Plant/ModbusTCPM_SetAccess.xml DESTINATION ${dir}/modbus_file)
  # The LoRaWAN input starts with its mode byte: "0" gateway, "1" end node.
  file(WRITE ${dir}/gateway-mode "0")
  file(WRITE ${dir}/end-node-mode "1")
  foreach(mode gateway end-node)
    execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${dir}/${mode}-mode
                            ${src}/examples/Demo_Plant/LoRaWAN_Gateway.xml
                    OUTPUT_FILE ${dir}/lorawan_file/Demo_Plant-${mode})
    file(REMOVE ${dir}/${mode}-mode)
  endforeach()
  file(COPY ${src}/fuzz/seeds/settings/ DESTINATION ${dir}/settings)
  file(COPY ${src}/fuzz/seeds/updater_file/ DESTINATION ${dir}/updater_file)
  # One input holds the three project files, separated as the compiler target splits them.
  set(demo ${src}/examples/Demo_Plant)
  file(WRITE ${dir}/separator "\n----8<----\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${demo}/ParGen.xml ${dir}/separator
                          ${demo}/LoRaWAN_Gateway.xml ${dir}/separator ${demo}/ModbusTCPM_SetAccess.xml
                  OUTPUT_FILE ${dir}/compiler/Demo_Plant)
  file(REMOVE ${dir}/separator)
  # Clipboard text and CSV as spreadsheets write them; a CSV input starts with its choice
  # byte (d: devices, e: uplink rules, b: Modbus reads; see the target).
  file(WRITE ${dir}/clipboard/block "EUI\tName\tNote\r\n70B3D57ED0041A01\tTank 1\t\"two\nlines\"\r\n70B3D57ED0041A02\tTank 2\r\n")
  file(WRITE ${dir}/csv/devices "dEnable;DeviceEUI;JoinEUI;DeviceName;ActivationMethod;ApplicationKey\r\nY;70B3D57ED0041A01;0000000000000000;\"Tank; north\";Over-the-Air Activation [OTAA];000102030405060708090A0B0C0D0E0F\r\n")
  file(WRITE ${dir}/csv/uplink "eDeviceEUI,Enable,Port,StartTest,LenTest,HexTest,ValueTest,StartBit,NumberBits,PositionBit,Mnemonic\n70B3D57ED0041A01,Y,4,1,2,Y,0A0B,3,2,50,level\n")
  file(WRITE ${dir}/csv/modbus-read "bEnable,IP_Address,Port,Slave_ID,Type,Address,NPoint,PollTime,MaxError,Position,Bit,Swap,SwapWord,Mnemonic\r\nY,192.168.10.50,502,1,Holding Register,0,10,1000,0,200,,N,N,PLC\r\n")
  # Device lists of the network servers; an input starts with its choice byte (0: The
  # Things Stack CSV, 1: its JSON, 2: ChirpStack JSON; see the target).
  set(lists ${src}/tests/core/exchange/servers)
  foreach(pair "0:tts_semicolon.csv" "0:tts_comma.csv" "1:tts_stream.json" "1:tts_array.json"
               "2:chirpstack_camel.json" "2:chirpstack_snake.json")
    string(REPLACE ":" ";" parts ${pair})
    list(GET parts 0 choice)
    list(GET parts 1 name)
    file(READ ${lists}/${name} content)
    file(WRITE ${dir}/device_lists/${name} "${choice}${content}")
  endforeach()
  # Frame logs: the forwarder log of the frame tests.
  file(COPY ${src}/tests/core/frames/vectors/demo_plant.log DESTINATION ${dir}/frames)
  # One input holds both banks, bank 1 first.
  set(golden ${src}/tests/core/image/golden/Demo_Plant)
  execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${golden}/bank1.bin ${golden}/bank2.bin
                  OUTPUT_FILE ${dir}/inspector/Demo_Plant)
  file(COPY ${golden}/bank1.bin DESTINATION ${dir}/inspector)
endfunction()
