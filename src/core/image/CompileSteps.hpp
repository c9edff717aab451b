#pragma once
// The steps of one compilation: the readers of the three project files, the LoRaWAN
// address computation and the concentrator text. Every step throws CompileError when
// the project cannot be compiled.
#include <cstdint>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "core/image/Records.hpp"

namespace tq520 {
struct LoRaWANParse;
}

namespace tq520::image {

// Fills the block with its reset values (the fixed values included).
void Reset_Parameters(ParameterBlock& block);

// Reads ParGen.xml (below its first top-level element) into the block, the LoRaWAN settings and
// the header settings of the LoRaWAN area.
void Read_ParGen(const pugi::xml_document& doc, ParameterBlock& block, TLoRaWAN_ParGen& pargen,
                 TLoRaWAN_Infos& infos);

// Reads LoRaWAN_Gateway.xml into the device and rule lists. Read_ParGen runs first.
// The second form takes the document's walk (parse_lorawan_gateway) a caller has made.
void Read_LoRaWAN_Gateway(const pugi::xml_document& doc, const TLoRaWAN_ParGen& pargen,
                          TLoRaWAN_Infos& infos);
void Read_LoRaWAN_Gateway(const LoRaWANParse& parse, const TLoRaWAN_ParGen& pargen,
                          TLoRaWAN_Infos& infos);

// Links the LoRaWAN area: list addresses, each rule's test-data address and the address
// of the concentrator text, from the base address and the final counts.
void Compute_LoRaWAN_Addresses(TLoRaWAN_Infos& infos, std::uint32_t base = kLoRaWANAreaAddress);

// The concentrator configuration text as lines without terminators, each character
// already reduced to its 8-bit stored form.
std::vector<std::string> Build_Conf_File(const TLoRaWAN_ParGen& pargen, std::uint8_t freqSubBand);

// Bytes of the stored text: every line followed by a line feed, then one zero byte.
std::vector<std::uint8_t> Conf_File_Bytes(const std::vector<std::string>& lines);

// Reads ModbusTCPM_SetAccess.xml: the taken read requests, then the taken write requests.
// More than the table holds is rejected. With sources, each record's row is added there,
// in the same order.
std::vector<ModbusRequestRecord> Read_Modbus_Requests(const pugi::xml_document& doc,
                                                      std::vector<ModbusRequestSource>* sources = nullptr);

}  // namespace tq520::image
