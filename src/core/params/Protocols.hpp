#pragma once
// The device's protocols that own an IP address of their own.
#include <string>

namespace tq520 {

// Number of device protocols that own an IP address of their own on the Wi-Fi
// connection, with their names; this device has one.
int Get_Protocol_Names(std::string& first, std::string& second);

}  // namespace tq520
