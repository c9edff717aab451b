#!/usr/bin/env node
// Makes the LoRaWAN 1.0.x test frames of the frame tester with an independent
// implementation (the npm package lora-packet 0.9.3), once; its output is kept as data
// beside this script and the tests never run it. To remake them:
//   mkdir /tmp/lp && cd /tmp/lp && npm install lora-packet@0.9.3
//   NODE_PATH=/tmp/lp/node_modules node make_vectors.js
// It writes vectors.txt (one [case] block per frame: the frame, the keys, what the
// independent implementation reads from it) and demo_plant.log (a packet forwarder log
// of frames for the devices of examples/Demo_Plant).
"use strict";
const fs = require("fs");
const path = require("path");
const lp = require("lora-packet");

const hex = (s) => Buffer.from(s, "hex");
const up = (b) => b.toString("hex").toUpperCase();

// Devices of examples/Demo_Plant/LoRaWAN_Gateway.xml.
const dev1 = { addr: "26011BDA", nwk: "2B7E151628AED2A6ABF7158809CF4F3C", app: "000102030405060708090A0B0C0D0E0F" };
const dev2 = { eui: "70B3D57ED0041A02", join: "70B3D57ED0000001", appKey: "8A4F1C2D3E5B6A7980A1B2C3D4E5F607" };
const dev4 = { addr: "26012F10", nwk: "0F1E2D3C4B5A69788796A5B4C3D2E1F0", app: "A0B1C2D3E4F5061728394A5B6C7D8E9F" };
const wrongKey = "00000000000000000000000000000001";

const cases = [];
function add(name, fields) { cases.push(Object.assign({ name }, fields)); }

// Checks the frame with the library's own reader, so each case says what it decodes to.
function dataCase(name, d, opts) {
  const fcntHigh = opts.fcntHigh || 0;
  const msb = Buffer.from([fcntHigh & 0xff, (fcntHigh >> 8) & 0xff]);
  const signKey = opts.signWith || d.nwk;
  const p = lp.fromFields({
    MType: opts.mtype, DevAddr: hex(d.addr), FCnt: opts.fcnt & 0xffff,
    FCtrl: opts.fctrl || {}, FPort: opts.port, FOpts: opts.fopts ? hex(opts.fopts) : undefined,
    payload: hex(opts.payload),
  }, hex(d.app), hex(signKey), undefined, msb);
  let phy = p.getPHYPayload();
  if (opts.flipMicBit) { phy = Buffer.from(phy); phy[phy.length - 1] ^= 0x01; }
  const back = lp.fromWire(phy);
  const plain = lp.decrypt(back, hex(d.app), hex(d.nwk), msb);
  add(name, {
    phy: up(phy), mtype: opts.mtype, dev_addr: up(back.DevAddr), fcnt: String(fcntHigh * 65536 + (opts.fcnt & 0xffff)),
    fcnt_high: String(fcntHigh), fport: String(opts.port), fopts: up(back.FOpts || Buffer.alloc(0)),
    payload: up(plain), nwkskey: d.nwk, appskey: d.app,
    mic_ok: lp.verifyMIC(back, hex(d.nwk), undefined, msb) ? "yes" : "no",
  });
}

// ABP, data up, both uplink rules of device 1 apply (test byte 01, eight bytes).
dataCase("abp_up_two_rules", dev1, { mtype: "Unconfirmed Data Up", fcnt: 5, port: 2, payload: "0111223344556677" });
// The same device, a frame whose test byte differs and which is too short for rule 2.
dataCase("abp_up_test_differs", dev1, { mtype: "Unconfirmed Data Up", fcnt: 6, port: 2, payload: "02AABB" });
// Port 3: neither rule of device 1 listens there.
dataCase("abp_up_port_differs", dev1, { mtype: "Unconfirmed Data Up", fcnt: 7, port: 3, payload: "0102" });
// Confirmed data up of device 4 with FOpts (LinkCheckReq, DevStatusAns 0xFF 0x1A).
dataCase("abp_confirmed_up_fopts", dev4, { mtype: "Confirmed Data Up", fcnt: 300, port: 4, fopts: "0206FF1A", payload: "000A0B1234" });
// FPort 0: MAC commands in FRMPayload, under the Network Session Key.
dataCase("abp_up_port0", dev1, { mtype: "Unconfirmed Data Up", fcnt: 8, port: 0, payload: "0603FF" });
// A frame counter above 65535: 0x00010005, of which the frame carries 0x0005.
dataCase("abp_up_fcnt_high", dev1, { mtype: "Unconfirmed Data Up", fcnt: 0x10005, fcntHigh: 1, port: 2, payload: "01CAFEBABE000000" });
// The first frame with one bit of its MIC flipped.
dataCase("abp_up_flipped_mic", dev1, { mtype: "Unconfirmed Data Up", fcnt: 5, port: 2, payload: "0111223344556677", flipMicBit: true });
// Device 4's address, signed with another Network Session Key: the configured key is wrong.
dataCase("abp_up_wrong_key", dev4, { mtype: "Unconfirmed Data Up", fcnt: 9, port: 4, payload: "000A0B5678", signWith: wrongKey });
// Data down to device 1, unconfirmed and confirmed.
dataCase("abp_down", dev1, { mtype: "Unconfirmed Data Down", fcnt: 3, port: 3, payload: "0102" });
dataCase("abp_confirmed_down", dev4, { mtype: "Confirmed Data Down", fcnt: 4, port: 4, payload: "11223344", fctrl: { ACK: true } });

// OTAA: join-request of device 2, its join-accept, then data up and down in the session.
const devNonce = "1234", appNonce = "0A0B0C", netId = "000013", otaaAddr = "01ABCDEF";
{
  const p = lp.fromFields({ MType: "Join Request", AppEUI: hex(dev2.join), DevEUI: hex(dev2.eui), DevNonce: hex(devNonce) },
    undefined, undefined, hex(dev2.appKey));
  const back = lp.fromWire(p.getPHYPayload());
  add("otaa_join_request", {
    phy: up(p.getPHYPayload()), mtype: "Join Request", dev_eui: up(back.DevEUI), join_eui: up(back.AppEUI),
    dev_nonce: up(back.DevNonce), appkey: dev2.appKey,
    mic_ok: lp.verifyMIC(back, undefined, hex(dev2.appKey)) ? "yes" : "no",
  });
  const bad = lp.fromFields({ MType: "Join Request", AppEUI: hex(dev2.join), DevEUI: hex(dev2.eui), DevNonce: hex("4321") },
    undefined, undefined, hex(wrongKey));
  add("otaa_join_request_wrong_key", {
    phy: up(bad.getPHYPayload()), mtype: "Join Request", dev_eui: dev2.eui, join_eui: dev2.join, dev_nonce: "4321",
    appkey: dev2.appKey, mic_ok: lp.verifyMIC(lp.fromWire(bad.getPHYPayload()), undefined, hex(dev2.appKey)) ? "yes" : "no",
  });
}
let session;
{
  const p = lp.fromFields({ MType: "Join Accept", AppNonce: hex(appNonce), NetID: hex(netId), DevAddr: hex(otaaAddr),
    DLSettings: 0, RxDelay: 1 }, undefined, undefined, hex(dev2.appKey));
  const wire = p.getPHYPayload();
  const plain = lp.fromWire(lp.decryptJoinAccept(lp.fromWire(wire), hex(dev2.appKey)));
  const keys = lp.generateSessionKeys(hex(dev2.appKey), plain.NetID, plain.AppNonce, hex(devNonce));
  session = { addr: otaaAddr, nwk: up(keys.NwkSKey), app: up(keys.AppSKey) };
  add("otaa_join_accept", {
    phy: up(wire), mtype: "Join Accept", app_nonce: up(plain.AppNonce), net_id: up(plain.NetID), dev_addr: up(plain.DevAddr),
    dev_nonce: devNonce, appkey: dev2.appKey, nwkskey: session.nwk, appskey: session.app,
    mic_ok: lp.verifyMIC(plain, undefined, hex(dev2.appKey)) ? "yes" : "no",
  });
}
// Device 2's rule: test "OK" at byte 0, bytes 2 and 3 to position 12.
dataCase("otaa_up", session, { mtype: "Unconfirmed Data Up", fcnt: 1, port: 10, payload: "4F4B1234" });
dataCase("otaa_up_port0", session, { mtype: "Confirmed Data Up", fcnt: 2, port: 0, payload: "02" });
dataCase("otaa_down", session, { mtype: "Unconfirmed Data Down", fcnt: 1, port: 11, payload: "07" });

let text = "# Made by make_vectors.js with lora-packet 0.9.3; do not edit.\n";
for (const c of cases) {
  text += `\n[${c.name}]\n`;
  for (const [k, v] of Object.entries(c)) if (k !== "name") text += `${k} = ${v}\n`;
}
fs.writeFileSync(path.join(__dirname, "vectors.txt"), text);

// A packet forwarder log: one PUSH_DATA body a line, the join as one gateway heard it.
const byName = Object.fromEntries(cases.map((c) => [c.name, c]));
const b64 = (name) => hex(byName[name].phy).toString("base64");
const rx = (names, tmst) => JSON.stringify({ rxpk: names.map((n, i) => ({
  tmst: tmst + i, chan: 2, rfch: 0, freq: 868.5, stat: 1, modu: "LORA", datr: "SF7BW125", codr: "4/5",
  rssi: -57, lsnr: 9.5, size: hex(byName[n].phy).length, data: b64(n) })) });
const tx = (name, tmst) => JSON.stringify({ txpk: { imme: false, tmst, freq: 869.525, rfch: 0, powe: 14,
  modu: "LORA", datr: "SF9BW125", codr: "4/5", ipol: true, size: hex(byName[name].phy).length, data: b64(name) } });
const log = [
  rx(["abp_up_two_rules"], 1000),
  JSON.stringify({ stat: { time: "2026-12-01 08:00:00 GMT", rxnb: 1, rxok: 1, rxfw: 1, ackr: 100.0, dwnb: 0, txnb: 0 } }),
  rx(["otaa_join_request"], 2000),
  tx("otaa_join_accept", 7002000),
  rx(["otaa_up", "abp_confirmed_up_fopts"], 9000),
  rx(["abp_up_wrong_key"], 12000),
].join("\n") + "\n";
fs.writeFileSync(path.join(__dirname, "demo_plant.log"), log);
