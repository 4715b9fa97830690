#include "plugin/methods.h"
#include "plugin/translation.h"

namespace vesk {

// Both take the item name as 8-bit text and answer with a text that may be a
// built-in GBK text or a translation from the language file.
VESK_METHOD(Get_Plugin_Description) {
  result.text = PluginText(args[0].text, PluginTextField::kDescription,
                           host.profile, host.languageFilePath);
}

VESK_METHOD(Get_Plugin_Interpret_Template) {
  result.text = PluginText(args[0].text, PluginTextField::kInterpretTemplate,
                           host.profile, host.languageFilePath);
}

}  // namespace vesk
