#pragma once
// A change list made up from a seed, without images: every kind of device, rule and request
// change, parameters in every group, secrets changed and set, empty values in added and
// changed items, devices without fields or rules. For tests of how the changes are laid
// out as a tree, where the comparison itself is not the point.
#include <optional>
#include <random>
#include <string>

#include "core/image/Changes.hpp"

namespace tq520::test {

inline image::ImageChanges generated_changes(unsigned seed, int devices, int requests) {
  using image::ChangeKind;
  using image::FieldChange;
  std::mt19937 rng(seed);
  const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // A field of an item of that kind: one side for an added or removed item, either or
  // both sides for a changed one; sometimes a secret, sometimes empty.
  const auto field = [&](ChangeKind kind, int i) {
    FieldChange f;
    f.name = "field_" + std::to_string(i);
    f.secret = pick(5) == 0;
    const std::string before = pick(4) == 0 ? "" : "old " + std::to_string(pick(1000));
    const std::string after = pick(4) == 0 ? "" : "new " + std::to_string(pick(1000));
    const int sides = kind == ChangeKind::Added ? 1 : kind == ChangeKind::Removed ? 2 : pick(3);
    if (sides != 2) f.after = after;
    if (sides != 1) f.before = before;
    return f;
  };
  const auto fields = [&](ChangeKind kind, int most) {
    std::vector<FieldChange> list;
    for (int i = pick(most + 1); i > 0; --i) list.push_back(field(kind, i));
    return list;
  };
  const ChangeKind itemKinds[] = {ChangeKind::Added, ChangeKind::Removed, ChangeKind::Changed};

  image::ImageChanges c;
  for (int i = 0; i < 12; ++i) {
    image::ParameterChange p;
    p.group = static_cast<image::ParameterGroup>(pick(4));
    p.field = field(ChangeKind::Changed, i);
    p.concentrator = p.group == image::ParameterGroup::LoRaWAN && pick(2) == 0;
    c.parameters.push_back(std::move(p));
  }
  const std::optional<ChangeKind> deviceKinds[] = {std::nullopt,        ChangeKind::Added,
                                                   ChangeKind::Removed, ChangeKind::Changed,
                                                   ChangeKind::Enabled, ChangeKind::Disabled};
  for (int n = 0; n < devices; ++n) {
    image::DeviceChange d;
    d.devEui = "70B3D57E" + std::to_string(10000000 + n);
    d.name = pick(6) == 0 ? "" : "Device " + std::to_string(n);
    d.kind = deviceKinds[n % 6];
    const ChangeKind fieldKind = d.kind ? *d.kind : ChangeKind::Changed;
    if (d.kind != ChangeKind::Enabled && d.kind != ChangeKind::Disabled && d.kind)
      d.fields = fields(fieldKind, 6);
    if (d.kind != ChangeKind::Enabled && d.kind != ChangeKind::Disabled) {
      std::size_t up = 0, down = 0;
      for (int r = pick(5); r > 0; --r) {
        image::RuleChange rule;
        rule.downlink = pick(2) == 0;
        rule.position = rule.downlink ? ++down : ++up;
        rule.kind = d.kind == ChangeKind::Added || d.kind == ChangeKind::Removed ? *d.kind
                                                                                 : itemKinds[pick(3)];
        rule.fields = fields(rule.kind, 5);
        d.rules.push_back(std::move(rule));
      }
    }
    c.devices.push_back(std::move(d));
  }
  for (int n = 0; n < requests; ++n) {
    image::RequestChange r;
    r.kind = itemKinds[n % 3];
    r.slave = "127.0.0." + std::to_string(1 + n % 200);
    r.slaveId = std::to_string(1 + pick(247));
    r.function = "read holding registers";
    r.address = std::to_string(pick(65536));
    r.fields = fields(r.kind, 4);
    c.requests.push_back(std::move(r));
  }
  return c;
}

}  // namespace tq520::test
