#include "hostapi/siblings.h"

#include "shared/funkcje.h"

String GetResourceText(const String& key)
{
    String text;
    try {
        TSiblingModule vorne("vorne.dll");
        if (auto dajRess = vorne.Find<decltype(&_DajRess)>("_DajRess")) {
            UnicodeString out;
            dajRess(out, UnicodeString(key));
            text = out.ToString();
        }
    } catch (const std::exception&) {
        text.clear();
    }
    if (text.empty())
        return key;
    if (Application && Application->Title() != "Marvex")
        text = StringReplace(text, "Marvex", Application->Title(), rfReplaceAll);
    return text;
}
