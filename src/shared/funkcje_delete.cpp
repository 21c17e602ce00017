// The decision before a record is deleted, from the linked-record check's answer.
#include "ado/adodb.h"
#include "resstrings.h"
#include "shared/funkcje.h"

namespace {

struct TAnswerParts {
    String blocking;
    String warning;
};

// ";" separates entries and "-" starts a sub-entry; the first "^" divides what blocks the
// deletion from what the user is only warned about.
TAnswerParts SplitAnswer(const String& answer)
{
    String text = StringReplace(answer, ";", "\n", rfReplaceAll);
    text = StringReplace(text, "-", "   -", rfReplaceAll);
    TAnswerParts parts;
    std::size_t caret = text.find('^');
    if (caret == String::npos) {
        parts.warning = text;
    } else {
        parts.blocking = text.substr(0, caret);
        parts.warning = text.substr(caret + 1);
    }
    RemoveDuplicateLines(parts.blocking);
    RemoveDuplicateLines(parts.warning);
    return parts;
}

String ParamText(TADOStoredProc* procedure, const char* name)
{
    return procedure->Parameters()->ParamByName(name)->Value().AsString();
}

String RefusalFirstLine(const String& messageKey)
{
    return GetResourceText(messageKey.empty() ? String("Resstrings_IDS_nie_mozna_us_rek") : messageKey);
}

bool Refuse(const String& messageKey, const String& blocking)
{
    AppMessageBoxTopmost(RefusalFirstLine(messageKey) + "\n" + blocking + "\n" +
                             LoadResString(Resstrings::IDS_Nie_mozna_us_del_cd),
                         MB_ICONWARNING | MB_OK);
    return false;
}

bool AskYesNo(const String& text) { return AppMessageBoxTopmost(text, MB_ICONQUESTION | MB_YESNO) == IDYES; }

// The forced check ran when the call went through and the procedure did not answer a code of
// its own: a procedure that fails (or is made to fail) leaves its answer empty, which must not
// read as "nothing blocks".
bool ForcedCheckRan(TADOStoredProc* procedure, int result)
{
    if (result != 1)
        return false;
    TParameter* returnValue = procedure->Parameters()->FindParam("@RETURN_VALUE");
    return !returnValue || returnValue->Value().IsNull() || returnValue->Value().IsEmpty() ||
           returnValue->Value().AsInteger() == 0;
}

}  // namespace

void RemoveDuplicateLines(String& text)
{
    try {
        TStringList lines;
        lines.SetText(text);
        bool removed = false;
        for (int i = 0; i < lines.Count(); ++i)
            for (int j = lines.Count() - 1; j > i; --j)
                if (lines[j] == lines[i]) {
                    lines.Delete(j);
                    removed = true;
                }
        if (removed)
            text = lines.Text();
    } catch (const std::exception&) {
    }
}

bool ConfirmRecordDeletion(const String& answer, TADOStoredProc* checkProcedure, HWND /*owner*/,
                           const String& messageKey)
{
    if (answer.empty())
        return true;
    const bool forcedRight =
        GetSetting("upr_usun_rekord_powiaz", "YRB", GetCurrentUserId(), Variant(true)).AsBoolean();
    const TAnswerParts first = SplitAnswer(answer);
    if (first.blocking.empty() && first.warning.empty())
        return true;

    if (!forcedRight) {
        if (!first.blocking.empty())
            return Refuse(messageKey, first.blocking);
        return AppMessageBoxTopmost(GetResourceText("Resstrings_IDS_Rek_pos_pow") + "\n" + first.warning + "\n" +
                                        GetResourceText("Resstrings_IDS_Czy_us_pow"),
                                    MB_ICONQUESTION | MB_YESNO) != IDNO;
    }

    // A user who may delete linked records hears only of what even a forced deletion keeps.
    if (LowerCase(checkProcedure->CommandText()).find("pusunu;") == String::npos) {
        checkProcedure->Parameters()->ParamByName("@czy_wymuszenie")->SetValue(Variant(1));
        if (!ForcedCheckRan(checkProcedure, ExecProcWithRetry(checkProcedure))) {
            if (first.blocking.empty()) {
                AppMessageBoxTopmost(RefusalFirstLine(messageKey), MB_ICONWARNING | MB_OK);
                return false;
            }
            return Refuse(messageKey, first.blocking);
        }
    }
    const String forcedBlocking = SplitAnswer(ParamText(checkProcedure, "@odp")).blocking;
    if (!forcedBlocking.empty())
        return Refuse(messageKey, forcedBlocking);
    if (!first.blocking.empty())
        return AskYesNo(GetResourceText("Resstrings_IDS_uwaga_powiazania_del") + "\n" + first.blocking + "\n" +
                        GetResourceText("Resstrings_IDS_uwaga_powiazania_del_cd"));
    return AskYesNo(GetResourceText("Resstrings_IDS_uwaga_powiazania_del_cd"));
}
