// The plug-in's built-in texts: for each item name (a method name, or the
// empty name for the plug-in itself) a one-line description and an interpret
// template whose $1..$9 stand for the call's arguments. Every text is held as
// NUL-terminated GBK (code page 936) bytes. The rows come from
// plugin/method_table.toml, through the build: the plug-in's own row, then
// one a method that has texts, in table order.
#pragma once

#include "plugin/method_ids.h"

namespace vesk {

struct PluginTextRow {
  const char* name;
  const char* description;
  const char* interpretTemplate;
};

extern const PluginTextRow kPluginTextTable[kPluginTextRowCount];

}  // namespace vesk
