// Small helpers around the database access layer: wiring a window's ADO components to the host's
// connections, one-shot statements, SQL date literals, locating a row, copying data-set
// definitions, and the company look-ups.
#include <cmath>
#include <limits>
#include <optional>

#include "ado/adodb.h"
#include "hostapi/siblings.h"
#include "shared/funkcje.h"

namespace {

// Which of the host's connections a directly owned component of a window gets.
enum class Wiring { None, Main, Speed, Frame };

Wiring WiringOf(TComponent* component)
{
    // By exact class name: the module's own subclasses of these wire themselves.
    const String className = component->ClassName();
    if (className == "TADOQuery")
        return component->Name().compare(0, 11, "kwerkaSpeed") == 0 ? Wiring::Speed : Wiring::Main;
    if (className == "TADOStoredProc" || className == "TADODataSet" || className == "TQVRADODataSet" ||
        className == "TADOCommand")
        return Wiring::Main;
    if (dynamic_cast<TCustomFrame*>(component))
        return Wiring::Frame;
    return Wiring::None;
}

void SetConnectionOf(TComponent* component, TADOConnection* connection)
{
    if (auto* dataSet = dynamic_cast<TCustomADODataSet*>(component))
        dataSet->SetConnection(connection);
    else if (auto* command = dynamic_cast<TADOCommand*>(component))
        command->SetConnection(connection);
}

// An unowned query for one statement on `connection`; ":" in the text is never a parameter.
TOwned<TADOQuery> OneShotQuery(const String& sql, TADOConnection* connection)
{
    TOwned<TADOQuery> query(New<TADOQuery>(nullptr));
    query->SetParamCheck(false);
    query->SetConnection(connection);
    query->SQL()->SetText(sql);
    return query;
}

// The whole number a module switch holds: an integer, a whole floating value, or a text of one.
std::optional<int> WholeNumber(const Variant& value)
{
    if (value.IsEmpty() || value.IsNull() || VarType(value) == varBoolean)
        return std::nullopt;
    if (value.IsText()) {
        int number = 0;
        if (TryStrToInt(Trim(value.AsString()), number))
            return number;
        return std::nullopt;
    }
    if (!value.IsNumeric())
        return std::nullopt;
    try {
        const double number = value.AsDouble();
        if (std::nearbyint(number) != number || number < std::numeric_limits<int>::min() ||
            number > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(number);
    } catch (const Exception&) {
        return std::nullopt;
    }
}

}  // namespace

int AttachDataComponents(TComponent* owner, TADOConnection** conn)
{
    SetSearchEditHints(owner);
    ApplyFormStyle(owner);

    TADOConnection* mainConnection = conn ? *conn : nullptr;
    TADOConnection* speedConnection = nullptr;
    {
        TSiblingModule vorne("vorne.dll");
        if (!vorne.Loaded())
            return -1;
        try {
            if (!mainConnection)
                if (auto baza = vorne.Find<decltype(&_Baza)>("_Baza"))
                    mainConnection = baza();
            if (auto bazaSpeed = vorne.Find<decltype(&_BazaSpeed)>("_BazaSpeed"))
                speedConnection = bazaSpeed();
        } catch (...) {
            return static_cast<int>(GetLastError());
        }
    }
    if (!mainConnection)
        return 1;

    if (owner) {
        for (int i = 0; i < owner->ComponentCount(); ++i) {
            TComponent* component = owner->Components(i);
            switch (WiringOf(component)) {
            case Wiring::Main:
                SetConnectionOf(component, mainConnection);
                break;
            case Wiring::Speed:
                SetConnectionOf(component, speedConnection);
                break;
            case Wiring::Frame: {
                TADOConnection* frameConnection = mainConnection;
                AttachDataComponents(component, &frameConnection);
                break;
            }
            case Wiring::None:
                break;
            }
        }
    }
    if (conn)
        *conn = mainConnection;
    return 0;
}

int ExecuteSql(const String& sql, TADOConnection* connection, bool timeoutAsCode)
{
    try {
        if (!connection)
            connection = GetHostConnection();
        if (!connection)
            return 0;
        TOwned<TADOQuery> query = OneShotQuery(sql, connection);
        return ExecQueryWithRetry(query.get(), timeoutAsCode);
    } catch (...) {
        return 0;
    }
}

int SelectInt(const String& sql, const String& fieldName, TADOConnection* connection)
{
    try {
        if (!connection)
            connection = GetHostConnection();
        if (!connection)
            return 0;
        TOwned<TADOQuery> query = OneShotQuery(sql, connection);
        OpenDataSetWithRetry(query.get());
        TField* field = query->FieldByName(fieldName);
        return field->IsNull() ? 0 : field->AsInteger();
    } catch (...) {
        return 0;
    }
}

String SelectText(const String& sql, const String& fieldName, TADOConnection* connection)
{
    try {
        if (!connection)
            connection = GetHostConnection();
        if (!connection)
            return "0";
        TOwned<TADOQuery> query = OneShotQuery(sql, connection);
        OpenDataSetWithRetry(query.get());
        String text = query->FieldByName(fieldName)->AsString();
        query->Close();
        return text;
    } catch (...) {
        return "0";
    }
}

String FormatSqlDateTime(TDateTime value)
{
    // ":" in a format is the locale's time separator, but style 120 wants ":" whatever the user's
    // locale says.
    TFormatSettings settings = FormatSettings();
    settings.TimeSeparator = u':';
    return " convert(datetime,'" + FormatDateTime("yyyy-mm-dd hh:nn:ss", value, settings) + "',120) ";
}

bool LocateById(TDataSet* dataSet, int id, const String& keyField)
{
    // An empty data set reads its key as Null, that is 0.
    if (!dataSet->Active() || dataSet->FieldByName(keyField)->AsInteger() == id)
        return true;
    if (dataSet->IsEmpty())
        return false;
    return dataSet->Locate(keyField, Variant(id), 0);
}

bool LocateByKey(TDataSet* dataSet, const SCheck& key, const String& keyField)
{
    if (!dataSet->Active())
        return true;
    if (key.id != 0)
        return LocateById(dataSet, key.id, keyField);
    if (key.guid.IsEmpty())
        return true;
    const String guidText = GUIDToString(key.guid);
    TField* guidField = dataSet->FieldByName("guid");
    if (!guidField->IsNull() && SameText(guidField->AsString(), guidText))
        return true;
    if (dataSet->IsEmpty())
        return false;
    return dataSet->Locate("guid", Variant(guidText), 0);
}

bool HasParameter(const TParameters* params, const String& name)
{
    for (int i = 0; i < params->Count(); ++i)
        if (params->Items(i)->Name() == name)
            return true;
    return false;
}

int CloneAdoDataSet(TCustomADODataSet* target, const TCustomADODataSet* source)
{
    target->SetConnection(source->Connection());
    target->SetCursorType(source->CursorType());
    target->SetLockType(source->LockType());
    target->SetCommandText(source->CommandText());
    TParameters* from = source->Parameters();
    for (int i = 0; i < from->Count(); ++i) {
        const TParameter* p = from->Items(i);
        TParameter* copy = target->Parameters()->AddParameter();
        copy->SetName(p->Name());
        copy->SetDataType(p->DataType());
        copy->SetDirection(p->Direction());
        copy->SetPrecision(p->Precision());
        copy->SetSize(p->Size());
    }
    return 0;
}

int CreateModuleProcedure(HMODULE* module, const String& templateName, TComponent* owner, TADOStoredProc** out)
{
    *out = nullptr;
    if (!module || !*module)
        return 1;
    auto procedura = win::GetProc<decltype(&_Procedura)>(*module, "_Procedura");
    if (!procedura)
        return 0;
    TADOStoredProc* procedureTemplate = nullptr;
    try {
        procedureTemplate = procedura(UnicodeString(templateName));
    } catch (...) {
        procedureTemplate = nullptr;
    }
    if (!procedureTemplate)
        return static_cast<int>(GetLastError());
    *out = New<TADOStoredProc>(owner);
    try {
        return CloneAdoDataSet(*out, procedureTemplate);
    } catch (...) {
        return static_cast<int>(GetLastError());
    }
}

int CopyDisplayFormats(TDataSet* target, const TQVRADODataSet* source)
{
    for (int i = 0; i < source->FieldCount(); ++i) {
        auto* from = dynamic_cast<TNumericField*>(source->Fields()->Fields(i));
        if (!from || from->DisplayFormat().empty())
            continue;
        if (auto* to = dynamic_cast<TNumericField*>(target->FindField(from->FieldName())))
            to->SetDisplayFormat(from->DisplayFormat());
    }
    return 0;
}

String GetCompanyShortName(int companyId)
{
    try {
        TADOConnection* connection = GetHostConnectionNoThrow();
        if (!connection)
            return String();
        TOwned<TADOQuery> query(New<TADOQuery>(nullptr));
        query->SetConnection(connection);
        query->SQL()->SetText("Select nazwa, skrot from firma where id_f = " + IntToStr(companyId));
        query->Open();
        String name = KeepAlphanumericOnly(query->FieldByName("skrot")->AsString());
        if (name.empty())
            name = KeepAlphanumericOnly(Copy(query->FieldByName("nazwa")->AsString(), 1, 30));
        return name;
    } catch (...) {
        return String();
    }
}

int GetCompanyControlPeriod(TDateTime& from, TDateTime& to, TADOConnection* connection)
{
    // The switch is the host's text: only a whole number goes into the SQL.
    const std::optional<int> companyId = WholeNumber(GetVariable("aktywna_firma", "YRB"));
    if (!companyId)
        return 0;
    TOwned<TADOQuery> query(New<TADOQuery>(nullptr));
    query->SetConnection(connection);
    query->SQL()->SetText("select data_od, data_do from kontrola where id_f = " + IntToStr(*companyId));
    OpenDataSetWithRetry(query.get());
    // A query the retry layer could not open raises here, on the closed data set.
    if (query->RecordCount() == 0)
        return 0;
    from = query->FieldByName("data_od")->AsDateTime();
    to = query->FieldByName("data_do")->AsDateTime();
    return 1;
}
