#include <mutex>
#include <optional>

#include "ado/adodb.h"
#include "hostapi/siblings.h"

#include "shared/funkcje.h"
#include "shared/scope_exit.h"
#include "shared/funkcje_internal.h"

String HostFolder() { return ExtractFilePath(Application->ExeName()); }

String HostPath(const String& relativeName) { return HostFolder() + relativeName; }

TSiblingModule::TSiblingModule(const String& fileName)
    : handle_(LoadLibraryW(win::Utf8ToUtf16(HostPath(fileName)).c_str()))
{
}

TSiblingModule::~TSiblingModule()
{
    if (handle_)
        FreeLibrary(handle_);
}

namespace {
std::mutex runnerMutex;
std::optional<bool> runnerAnswer;
}  // namespace

bool IsReportRunnerHost()
{
    std::lock_guard g(runnerMutex);
    if (!runnerAnswer)
        runnerAnswer = funkcje_detail::ReadInternalNameSilently(Application->ExeName()) == "StartKYV_rpt.exe";
    return *runnerAnswer;
}

void ResetReportRunnerHostCache()
{
    std::lock_guard g(runnerMutex);
    runnerAnswer.reset();
}

HMODULE GetHostModuleHandle(const String& fullPath)
{
    try {
        TSiblingModule kelmont("Kelmont.dll");
        auto getLoader = kelmont.Find<decltype(&_Get_Funk_GetDLL)>("_Get_Funk_GetDLL");
        if (!getLoader)
            return nullptr;
        THostLoaderFunc loader = getLoader();
        return loader ? loader(UnicodeString(fullPath)) : nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

TCustomImageList* FindHostImageList(const String& name)
{
    TForm* main = Application->MainForm();
    return main ? dynamic_cast<TCustomImageList*>(main->FindComponent(name)) : nullptr;
}

int GetAppVersionCode()
{
    using GetAppVersionFunc = decltype(&_getAppVersion);
    try {
        if (HMODULE kept = GetHostModuleHandle(HostPath("revlin.dll")))
            if (auto f = win::GetProc<GetAppVersionFunc>(kept, "_getAppVersion"))
                return f();
        TSiblingModule revlin("revlin.dll");
        if (auto f = revlin.Find<GetAppVersionFunc>("_getAppVersion"))
            return f();
    } catch (const std::exception&) {
    }
    return -1;
}

bool IsAppVersion2() { return GetAppVersionCode() == 2; }

bool IsAppVersion3() { return GetAppVersionCode() == 3; }

bool IsAppVersion4() { return GetAppVersionCode() == 4; }

// ---- the user, the language, help ----

namespace {

// A field of the current user's row in the host's user list; nothing is caught.
String CurrentUserField(const char* fieldName)
{
    TADOConnection* connection = GetHostConnection();
    if (!connection)
        return String();
    TOwned<TADOQuery> query(New<TADOQuery>(nullptr));
    query->SetConnection(connection);
    query->SQL()->SetText("select * from VListaU where uid=:id_u");
    TParameter* userId = query->Parameters()->ParamByName("id_u");
    userId->SetDataType(ftInteger);
    userId->SetDirection(pdInput);
    userId->SetValue(Variant(GetCurrentUserId()));
    OpenDataSetWithRetry(query.get());
    return query->FieldByName(fieldName)->AsString();
}

}  // namespace

int GetCurrentUserId()
{
    try {
        TSiblingModule kelmont("Kelmont.dll");
        if (auto getIdu = kelmont.Find<decltype(&GetIdu)>("GetIdu"))
            return getIdu();
    } catch (...) {
    }
    return 0;
}

String GetCurrentUserLogin() { return CurrentUserField("uzytkownik"); }

String GetCurrentUserName()
{
    if (GetCurrentUserLogin() == "(StandardUser)")
        return String();
    return CurrentUserField("nazwisko_imie_login");
}

int GetUserLanguageId()
{
    try {
        TSiblingModule kelmont("Kelmont.dll");
        if (auto getLanguageId = kelmont.Find<decltype(&GetLanguageId)>("GetLanguageId"))
            return getLanguageId();
    } catch (...) {
    }
    return 2;
}

String GetUserLanguageCode()
{
    try {
        TSiblingModule kelmont("Kelmont.dll");
        if (auto getKeyLanguage = kelmont.Find<decltype(&GetKeyLanguage)>("GetKeyLanguage")) {
            UnicodeString code;
            getKeyLanguage(code);
            return code.ToString();
        }
    } catch (...) {
    }
    return String();
}

bool ShowHelp(TWinControl*)
{
    OpenMainHelp(-1);
    return true;
}

int OpenMainHelp(int topic)
{
    try {
        TSiblingModule kelmont("Kelmont.dll");
        if (!kelmont.Loaded())
            return 0;
        if (auto getHelp = kelmont.Find<decltype(&_Get_Funk_OtworzPomocMain)>("_Get_Funk_OtworzPomocMain"))
            if (THostHelpFunc help = getHelp())
                help(topic);
        return 1;
    } catch (...) {
        return 0;
    }
}

void FindSubordinateForms(TControl* listControl, std::vector<TForm*>& forms)
{
    try {
        TSiblingModule kelmont("Kelmont.dll");
        auto getFinder = kelmont.Find<decltype(&_Get_Funk_ZnajdzPodrzedneFormularzeDlaListy)>(
            "_Get_Funk_ZnajdzPodrzedneFormularzeDlaListy");
        if (!getFinder)
            return;
        if (THostSubordinateFormsFunc finder = getFinder())
            finder(listControl, &forms);
    } catch (...) {
    }
}

// ---- company data ----

namespace {

HMODULE CompanyDataModule() { return GetHostModuleHandle(HostPath("vorne\\saldor_new\\gen_hub.dll")); }

}  // namespace

void RefreshCompanies(int companyId)
{
    try {
        if (HMODULE h = CompanyDataModule())
            if (auto refresh = win::GetProc<decltype(&_OdswiezFirmy)>(h, "_OdswiezFirmy"))
                refresh(companyId);
    } catch (...) {
    }
}

void RefreshCompanyDictionary(UnicodeString* dictionaryName)
{
    try {
        if (HMODULE h = CompanyDataModule())
            if (auto refresh = win::GetProc<decltype(&_OdswiezFirmySlownik)>(h, "_OdswiezFirmySlownik"))
                refresh(dictionaryName);
    } catch (...) {
    }
}

// ---- rights and adding records through other modules ----

namespace {

// The rights query's fourth line, which callers fill with their filter.
constexpr int kRightsFilterLine = 3;

int RightFromHostQuery(const String& moduleName)
{
    TSiblingModule kelmont("Kelmont.dll");
    if (!kelmont.Loaded())
        return -1;
    auto getIdu = kelmont.Find<decltype(&GetIdu)>("GetIdu");
    auto getDane = kelmont.Find<decltype(&GetDane)>("GetDane");
    const int userId = getIdu ? getIdu() : 0;
    THostSharedRecord* record = getDane ? getDane() : nullptr;
    if (!record)
        return -1;
    if (IsAppVersion2() || IsAppVersion3())
        return 1;
    TADOQuery* rights = record->RightsQuery;
    if (!rights)
        return -1;

    // The query is the host's, shared by every module: it goes back as it came, also when
    // opening it raises.
    TScopeExit restore([rights] {
        try {
            rights->Close();
            if (rights->SQL()->Count() > kRightsFilterLine)
                rights->SQL()->Put(kRightsFilterLine, "");
        } catch (...) {
        }
    });
    rights->Close();
    rights->Parameters()->ParamByName("id_u")->SetValue(Variant(userId));
    // The scanning buffer's right is kept by its code, not by a module.
    rights->SQL()->Put(kRightsFilterLine, moduleName == "QJ_SKANBUF" ? "and kod='" + moduleName + "'"
                                                                      : "and nazwa_dll='" + moduleName + "'");
    OpenDataSetWithRetry(rights);
    if (!rights->Active() || rights->IsEmpty())
        return -1;
    return rights->FieldByName("fl")->AsInteger();
}

}  // namespace

int GetModuleRight(const String& moduleName, TCustomADODataSet* rights)
{
    try {
        if (rights && rights->Active()) {
            rights->SetFiltered(false);
            rights->SetFilter("nazwa_dll ='" + moduleName + "'");
            rights->SetFiltered(true);
            if (rights->IsEmpty())
                return -1;
            return rights->FieldByName("fl")->AsInteger();
        }
        return RightFromHostQuery(moduleName);
    } catch (...) {
        return -1;
    }
}

int CallModuleNewRecord(const String& moduleName, const String& modulePath, TControl* control, bool)
{
    TCursor previousCursor = crDefault;
    if (control) {
        previousCursor = control->Cursor();
        control->SetEnabled(false);
        control->SetCursor(crHourGlass);
    }
    TScopeExit unlock([control, previousCursor] {
        if (control) {
            control->SetEnabled(true);
            control->SetCursor(previousCursor);
        }
    });

    const String name = Trim(moduleName);
    const String path = Trim(modulePath);
    if (name.empty() || path.empty())
        return -6;
    if (GetModuleRight(name, nullptr) <= 0)
        return -5;
    if (!FileExists(path))
        return -4;
    HMODULE module = GetHostModuleHandle(path);
    if (!module)
        return -3;
    try {
        auto newRecord = win::GetProc<decltype(&_NewRecord)>(module, "_NewRecord");
        if (!newRecord)
            return -7;
        return newRecord(Application, module);
    } catch (...) {
        return -2;
    }
}

int NewRecord(const String& moduleName, const String& modulePath, TControl* control, bool flag)
{
    const int result = CallModuleNewRecord(moduleName, modulePath, control, flag);
    String text;
    switch (result) {
    case -7:
        text = "**ERROR w funkcje::NewRecord - 'Biblioteka " + moduleName + " nie zawiera funkcji NewRecord'";
        break;
    case -2:
        text = "**ERROR w funkcje::NewRecord - 'Wystąpił nieznany błąd podczas uruchamiania funkji NewRecord w "
               "bibliotece " +
               moduleName;
        break;
    case -3:
        text = "**ERROR w funkcje::NewRecord - 'Nieudane ładowanie biblioteki " + moduleName;
        break;
    case -6:
        text = "**ERROR w funkcje::NewRecord - 'Pusta nazwa biblioteki lub ścieżki, Nazwa='" + moduleName +
               "', Ścieżka='" + modulePath + "'";
        break;
    case -4:
        text = GetResourceText("Resstrings_IDS_Brak_modulu");
        break;
    case -5:
        text = GetResourceText("Resstrings_IDS_Brak_Upr");
        break;
    default:
        return result;
    }
    const String title = Application ? Application->Title() : String("Marvex");
    MessageBoxW(Application ? Application->Handle() : nullptr, win::Utf8ToUtf16(text).c_str(),
                win::Utf8ToUtf16(title + " - ERROR").c_str(), MB_ICONWARNING);
    return result;
}
