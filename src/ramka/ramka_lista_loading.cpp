// Loading the list: preparing the frame before every open of its data set, turning the filter
// bar's date range into parameter values and literal SQL, and opening with the time-out
// fallback.
#include "ado/adodb.h"
#include "ramka/ramka_lista_fr.h"
#include "shared/scope_exit.h"

namespace {

// The designed columns' select expressions are taken from the first list that opens in this
// module's lifetime.
bool selectExpressionsPending = true;

// Ties a parameter name to one end of the date range: lowerBound takes its value from okres_od,
// otherwise from okres_do.
struct TDateParameter {
    const char* name;
    bool lowerBound;
};

constexpr TDateParameter kDateParameters[] = {
    {"okres_od", true},   {"okres_do", false},  {"okres_od1", true},
    {"okres_do1", false}, {"okres_od2", true},  {"okres_do2", false},
};

// The parameter of exactly that name (the parameter list itself finds names without regard
// to case).
TParameter* ExactParameter(TParameters* parameters, const String& name)
{
    for (int i = 0; i < parameters->Count(); ++i)
        if (parameters->Items(i)->Name() == name)
            return parameters->Items(i);
    return nullptr;
}

bool IsNameChar(char c)
{
    // Bytes from 0x80 up count as part of a name, so a token followed by a non-ASCII letter is not
    // taken for a whole one.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// The whole day of the last day of the date's month.
TDateTime LastDayOfMonth(TDateTime date)
{
    // The result is midnight at the start of that day: 10 February 2024 gives 29 February 2024,
    // 00:00. The caller adds the rest of the day.
    WORD year, month, day;
    DecodeDate(date, year, month, day);
    return EncodeDate(year, month, DaysInAMonth(year, month));
}

}  // namespace

// After this call the next ListaBeforeOpen tries the capture again.
void ResetSelectExpressionCapture() { selectExpressionsPending = true; }

String ReplaceSqlToken(const String& text, const String& token, const String& value)
{
    String result;
    std::size_t from = 0;
    for (std::size_t at = text.find(token); at != String::npos; at = text.find(token, at + token.size())) {
        const std::size_t end = at + token.size();
        // A longer name that merely starts with the token is left alone: ":okres_od" does not
        // match inside ":okres_od1". Since from does not move on a skip, the skipped text is
        // copied along with the next piece or by the final append.
        if (end < text.size() && IsNameChar(text[end]))
            continue;
        result.append(text, from, at - from);
        result += value;
        from = end;
    }
    result.append(text, from, String::npos);
    return result;
}

String ExtractColumnSource(Tramka_lista_frame*, const String& name, const String& sql)
{
    // Only the text before the first lower-case "from" is searched; without one, the whole
    // statement is.
    const String head = sql.substr(0, sql.find("from"));
    auto isDelimiter = [](char c) { return c == ' ' || c == ','; };

    std::size_t at = head.find(" as " + name + ",");
    if (at == String::npos)
        at = head.find(" as " + name + " ");
    if (at != String::npos) {
        std::ptrdiff_t q = static_cast<std::ptrdiff_t>(at) - 1;
        while (q >= 0 && head[q] == ' ')
            --q;
        while (q >= 0 && !isDelimiter(head[q]))
            --q;
        const std::size_t start = static_cast<std::size_t>(q + 1);
        // The length takes in " as ", so for name "n" in "select k.nazwa as n, " the result is
        // "k.nazwa as ", ready for a name to follow.
        return head.substr(start, at + 4 - start);
    }

    at = head.find("." + name + ",");
    if (at == String::npos)
        at = head.find("." + name + " ");
    if (at != String::npos) {
        std::ptrdiff_t q = static_cast<std::ptrdiff_t>(at) - 1;
        while (q >= 0 && !isDelimiter(head[q]))
            --q;
        const std::size_t start = static_cast<std::size_t>(q + 1);
        // Here the result is just the qualifier with its dot: for "nazwa" in "select k.nazwa, " it
        // is "k.". A name found in neither form gives an empty text.
        return head.substr(start, at + 1 - start);
    }
    return String();
}

void Tramka_lista_frame::ListaBeforeOpen(TDataSet*)
{
    for (TComboFiltr* filter : filterCollector->filters) {
        filter->RollbackChecks();
        filter->HideDropDown();
        filter->refreshMode = filter->active ? 3 : 1;
    }

    fullyLoaded = false;
    rowMarks.listLoaded = false;

    if (asyncLoading) {
        StartBusyAnimation();
        ShowRecordCount();
    }

    FillDateColumns();

    if (selectExpressionsPending) {
        selectExpressionsPending = false;
        if (Lista->CommandType() == cmdText)
            for (TUstKolumna& column : defaultColumns)
                column.selectExpression = ExtractColumnSource(this, column.fieldName, Lista->CommandText());
    }

    if (Lista->CommandType() == cmdText) {
        // An open that failed after this handler left its literals in place; starting from them
        // would keep the old date range for good.
        if (!savedCommandText.empty() && rewrittenCommandText != savedCommandText &&
            Lista->CommandText() == rewrittenCommandText)
            Lista->SetCommandText(savedCommandText);
        // The text is saved before the replacement and the literals go in, because ListaAfterClose
        // puts it back and the next open needs the tokens again.
        savedCommandText = Lista->CommandText();
        if (!replacementCommandText.empty())
            Lista->SetCommandText(replacementCommandText);

        if (pPanelFiltry->Visible()) {
            if (okres_do->Visible()) {
                const double to = okres_do->DateTime();
                // A whole number is midnight, which would cut off the end day, so 45000 becomes
                // 45000.99999. Zero means no end date and must stay zero for the open-end case
                // below.
                if (to != 0 && to == static_cast<double>(static_cast<long long>(to)))
                    okres_do->SetDateTime(to + 0.99999);
            }
            if (ktora_data->Visible() && HasParameter(Lista->Parameters(), "okres_od") &&
                ktora_data->ItemIndex() >= 0 && ktora_data->ItemIndex() < dateColumnFields.Count())
                SwitchDateColumn(dateColumnFields[ktora_data->ItemIndex()]);

            // Read only after the replacement text is set and the date column switched, so the
            // literals go into whatever text those steps leave.
            String working = Lista->CommandText();
            for (const TDateParameter& date : kDateParameters) {
                TParameter* parameter = ExactParameter(Lista->Parameters(), date.name);
                if (!parameter)
                    continue;
                const String token = String(":") + date.name;
                if (date.lowerBound) {
                    const TDateTime from = okres_od->DateTime();
                    parameter->SetValue(Variant(from));
                    // The parameter keeps the full value while the text gets a whole number two
                    // lower: 45000.6 is written as 44998.
                    working = ReplaceSqlToken(working, token, IntToStr(static_cast<int>(from) - 2));
                } else if (static_cast<int>(okres_do->DateTime()) < 1) {
                    // With no end date a very large number serves as the upper limit, the smaller
                    // one for parameters of precision 16.
                    const int openEnd = parameter->Precision() == 16 ? 65535 : 1000000;
                    parameter->SetValue(Variant(openEnd));
                    working = ReplaceSqlToken(working, token, IntToStr(openEnd));
                } else {
                    TDateTime to = okres_do->DateTime();
                    // In month mode any day stands for the whole month, so the range runs to
                    // 23:59:51 on its last day.
                    if (okres_do->Mode() == dpmMonth)
                        to = LastDayOfMonth(to) + 0.9999;
                    parameter->SetValue(Variant(to));
                    working = ReplaceSqlToken(working, token, FormatSqlDateTime(to));
                }
            }
            if (working != Lista->CommandText())
                Lista->SetCommandText(working);
        }
        // Kept so that the next open can recognise literals left by a failed one and go back to
        // the saved text.
        rewrittenCommandText = Lista->CommandText();
    }

    ClearRowMarks();
    Screen->SetCursor(crHourGlass);
    fetchProgressSeen = false;
    fetchedRowCount = 0;
}

void Tramka_lista_frame::ListaAfterClose(TDataSet*)
{
    // Brings back the parameter tokens in place of the literals from this open.
    if (!savedCommandText.empty())
        Lista->SetCommandText(savedCommandText);
}

void Tramka_lista_frame::OpenList()
{
    if (externalData || !Lista->Connection())
        return;
    // The before-open handler shows the hourglass and only a completed open takes it away.
    TScopeExit cursor([this] {
        if (!Lista->Active())
            Screen->SetCursor(crDefault);
    });
    // Only the result -3 leads on to the offer of a shorter range; any other ends here.
    if (OpenDataSetWithRetry(Lista) != -3)
        return;
    const int from = static_cast<int>(okres_od->DateTime());
    const int to = static_cast<int>(okres_do->DateTime());
    // Ranges under 32 days are not offered a cut, and a missing end date makes the difference
    // negative, which also returns.
    if (!pPanelFiltry->Visible() || to - from < 32)
        return;
    if (AppMessageBox(GetResourceText("Resstrings_IDS_limit_czasu_zakres_dat"), 36, Application->Handle()) != IDYES)
        return;
    // The end stays and the start moves: a range of 44000 to 45000 becomes 44970 to 45000. The
    // second open passes through ListaBeforeOpen again, which picks up the new start.
    okres_od->SetDateTime(to - 30);
    Application->ProcessMessages();
    OpenDataSetWithRetry(Lista);
}
