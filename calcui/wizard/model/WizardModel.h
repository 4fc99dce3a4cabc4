#pragma once
// The calculation wizard without its window: the sheet (which pages, in which order, the mode and
// the end codes) and its pages (a grid form over a variable set: set-up, loading, activation, the
// check and commit of the values, and the recalculation of dependent cells while the user types).
// The window layer shows a page's grid, picture and buttons and hands the user's actions here.

#include "core/Vars.h"
#include "gridforms/model/GridForm.h"
#include "ui/frame/model/WindowContext.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class SolarDoc;
class SolarObject;
class WizardSheet;

// End codes of the sheet's modal run.
enum WizardEndCode : int {
    kWizardFinish = 12325,     // the standard Finish button
    kWizardCalculate = 12326,  // button 1187
    kWizardCalcQuote = 12327,  // button 1188
    kWizardAutoFinish = 12328, // mode 5: the last page finished by itself
    kWizardCancel = 2,
};

// Sheet modes.
enum WizardMode : int {
    kModePlain = 0,
    kModeToQuote = 1,
    kModeSingleForm = 3,
    kModeProjectInfo = 4,
    kModeAutoRun = 5,
};

// What the curve editor is handed for a curve cell (the window layer owns the editor).
struct CurveRequest {
    std::wstring title, legend, rowList, colList, curve;
    int readOnly = -1; // -1 not given, 0 editable, 1 read only
    bool columnData = false, hideGraph = false, ticks = false;
    float minValue = 0, maxValue = 0; // 0/0: no range given
};
// Runs the editor modally; true with the edited curve text in result when it ended with OK.
using CurveEditorFn = std::function<bool(const CurveRequest& request, std::wstring& result)>;
CurveEditorFn& WizardCurveEditor();

// Words of the grid definitions and the variables (exact comparison).
bool WizardTrueWord(const std::wstring& text);
bool WizardFalseWord(const std::wstring& text);

// Number texts of the recalculations.
std::wstring FloatToTextPrec(float value, int decimals);
std::wstring FloatToTextG(float value);
std::wstring FloatToTextF(float value);
std::wstring IntToText(int value);
bool ContainsText(const std::wstring& text, const std::vector<std::wstring>& array);
// Language text id with its first "%s" replaced by arg (the text itself is never a format).
std::wstring WizardText(int id, const std::wstring& arg);

// A selection text with each '?' outside quotes replaced by its bound value written as a quoted
// SQL literal (the stored form of a narrowed catalogue query).
std::wstring InlineQuery(const ChoicesQuery& query);

// What a page asks of the sheet's controls and buttons when it becomes active.
struct PageActivation {
    bool back = true, next = true, finish = false;
    std::wstring title;
    bool show1187 = false, show1188 = false;
    bool checkVisible = false, checkChecked = false, checkEnabled = true;
    bool keepCheckEnabled = false; // leave the enabled state as it was
    // What the sheet does next: show the page, pass over it in the direction of travel, or end
    // the sheet with endCode.
    enum Navigation { Show, PassOver, EndSheet, Stay } navigation = Show;
    int endCode = 0;
};

class WizardPage : public GridOwner
{
  public:
    // An object page.
    WizardPage(SolarObject* object, WizardSheet* sheet, const std::wstring& pagePath, int singleObject);
    // A page without object over handed variables (may be null).
    WizardPage(WizardSheet* sheet, const std::wstring& pagePath, Vars* handed, const std::wstring& query,
               int singleObject);
    ~WizardPage() override;
    WizardPage(const WizardPage&) = delete;
    WizardPage& operator=(const WizardPage&) = delete;

    std::wstring pagePath; // "Data\Gui\DlgObjType\" + kind, without extension
    std::wstring notice;   // shown at the start of every check once set
    std::wstring status;   // the last problem a recalculation met ("" when none); the window shows it
    std::wstring title;    // the page's title as shown; set at activation, a recalculation may change it
    SolarObject* object = nullptr;
    SolarDoc* sub = nullptr;
    Vars* edited = nullptr;
    Vars* pageVars = nullptr;
    std::unique_ptr<Vars> ownedVars;
    CGridWnd* grid = nullptr; // the form shown by the window; attached by Setup
    int singleObject = 0;
    int skip = 0;
    int busy = 0;
    bool loaded = false;
    std::wstring query;
    int objectId = 0;
    WizardSheet* sheet = nullptr;
    std::vector<std::wstring> filterNames;
    // The catalogue the page's lists and look-ups read, the folder of its definitions and the
    // document its changes mark: the window layer's, taken when the wizard makes the page.
    RunContext context = WindowContext();

    // The page kind (SOLAR_WIZ_CALC of the page variables).
    std::wstring Kind();
    // The page definition file and pictures (absolute paths).
    std::wstring FormPath() const;
    std::wstring PicturePath() const;
    static std::wstring LogoPath();

    // Set-up when the page window is made: loads the form into grid and fills its lists. False
    // when the form cannot be loaded (the page stays empty).
    bool Setup(CGridWnd& form);
    // The grid filled from the edited variables (every activation).
    void LoadPageValues();
    // Activation: loads the values and says what the sheet shows. isFirst/isLast by the page list.
    PageActivation Activate(bool isFirst, bool isLast);

    // Check and commit: 1 valid and stored, 0 the user declined a question (nothing stored, the
    // status says so), -1 invalid (nothing stored). copyChecked is the state of check box 1186.
    int ValidatePage(bool copyChecked);
    // Back / Next: true to move on. An invalid page shows text 1242.
    bool OnWizardNext(bool copyChecked);
    // What an invalid page says: text 1242, then the first refused value by its page and row.
    std::wstring refusalText() const;
    bool OnWizardBack(bool copyChecked) { return OnWizardNext(copyChecked); }
    // Finish: the check, then the finish steps; true when the sheet may end.
    bool OnWizardFinish(bool copyChecked);

    // Catalogue lists.
    void FillChoicesFromQuery(const std::wstring& id, const std::wstring& queryText);
    void FillConfDrawChoices(const std::wstring& id);
    void FillElementChoices(const std::wstring& id, const std::wstring& elementType);
    std::wstring ResolveCellRef(const std::wstring& text);
    int ApplyCopyFrom(GridCell& cell, Vars* target);
    // The cell's number: a quantity-bound cell's value in internal units, any other cell's text
    // read as a number ("" reads as 0); 0 while the cell shows a stored value that is no number
    // (CGridWnd::ReadVars), until one is typed.
    float GetCellFloat(const std::wstring& id);

    // Grid events (codes 1 to 5).
    void OnGridEvent(CGridWnd& form, int code, GridCell* cell) override;
    // Runs the recalculation for a cell as an edit (the explicit re-dispatch).
    void Recalculate(GridCell* cell);

    // Families of the recalculation (public for their tests).
    void CalcolaFumiGeneratore(const std::wstring& state);
    void CalcolaCO2Generatore(const std::wstring& state);

  private:
    // An item placed from the catalogue tree that holds no product of its own yet (its design
    // object was built from one catalogue item of its query).
    bool placedWithoutProduct() const;
    // The value a list keeps for a cell: the item's own, else the placed catalogue item's.
    std::wstring chosenValue(const std::wstring& name);
    void buildFilters();
    void buildProductList();
    void filterCascade();
    void productChoice();
    void setText(const std::wstring& id, const std::wstring& text); // also the empty text
    void setFloatText(const std::wstring& id, float value);
    void bendLookup();
    // SVILUPPO from the height, the offset and its bend; a straight section only when evenStraight.
    void developedLength(bool evenStraight);
    // The firing power and the flue-gas volume flow of a generator page from the figures it shows.
    void showDerivedFigures();
    void offerList(GridCell& cell, const std::wstring& list, const std::wstring& value);
    std::wstring distinctNames(const std::wstring& selection);
    int fuelItems(std::vector<SolarObject*>& out);
    void applyLimit(const std::wstring& id, Vars& result, const std::wstring& limitName);
    void rememberLimits();
    void restoreLimit(const std::wstring& id);
    void setStatus(const std::wstring& text);

    void cellStage(GridCell& cell, const std::wstring& id);
    void kindStage(GridCell& cell, const std::wstring& id, const std::wstring& kind);
    void tailStage(GridCell& cell, const std::wstring& id);
    void chimneyFamily(const std::wstring& id);
    void configurationFamily(const std::wstring& id);
    void generatorFamily(const std::wstring& id, const std::wstring& kind);
    void openFireplaceFamily(const std::wstring& id);
    void fuelFamily(const std::wstring& id);
    void curvePreset(const std::wstring& id, const wchar_t* family, const wchar_t* curve);
    void curveCell(GridCell& cell, const std::wstring& id);
    void hotWaterFamily(GridCell& cell, const std::wstring& id);
    void hotWaterYear();
    void buildingFamily(const std::wstring& id);
    void loadPatternFamily(const std::wstring& id);
    void solarSurfaceFamily(const std::wstring& id);
    void poolFamily(const std::wstring& id);
    void glycolFamily(const std::wstring& id);
    // A fluid page's figures at its fraction (a mixture's by its law), its name as filled, the source
    // of its figures and the page's title.
    void fluidFigures();
    // The fractions a mixture's freezing and boiling curves cover, made the limits of the cell
    // PERC_GLICO; false when the page has no such cell or the fluid no curves.
    bool fluidFractionRange(float& lowest, float& highest);
    void redispatch(const std::wstring& id);
    void fillFrom(Vars& vars, const std::wstring& prefix);

    struct SavedLimit {
        std::wstring id;
        float max = 0, maxInternal = 0;
        std::wstring maxText;
    };
    std::vector<SavedLimit> m_savedLimits;
    int m_depth = 0;
    // Each named cell's text as the page's variables filled it at the last loading: what the user
    // (or a recalculation on the page) changed since then is what the commit stores.
    std::vector<std::pair<std::wstring, std::wstring>> m_loadedValues;
    bool m_valuesLoaded = false;
    // What the page records in its item beside the values (QUERY_NAME, the catalogue query its
    // lists were narrowed to; "<id>_CHECKVALUE" and "<id>_COPYFROM" of its cells): kept here
    // while the page is shown and stored with the first commit that changes the item, so a page
    // gone through unchanged leaves the item as it was.
    Vars m_pageRecords;
    // The design values of the catalogue model the page shows (its item's at loading, then each
    // model chosen on the page): what another model chosen does not define stays on the page only
    // when this one did not define it either (a design value, not the model's).
    Vars m_shownModel;
    const std::wstring* loadedValue(const std::wstring& id) const;
};

// Called with the sub-project and the sheet mode once a calculation wizard finished and the
// calculation ran: opens the results of that sub-project (the window layer installs it).
using OpenResultsFn = std::function<void(SolarDoc& sub, int mode)>;
OpenResultsFn& OpenResultsHook();

class WizardSheet
{
  public:
    // Builds the sheet and all its pages (see the .cpp for the order of the steps).
    WizardSheet(int mode, SolarDoc* sub, SolarObject* startObject, Vars* vars, const std::wstring& queryText,
                const std::wstring& formName);

    std::vector<std::unique_ptr<WizardPage>> pages;
    int startPage = -1;
    bool dataCopied = false;
    SolarDoc* doc = nullptr;
    SolarObject* startObject = nullptr;
    Vars* vars = nullptr;
    bool enableCopyObjects = false;
    int mode = kModePlain;

    // The page shown first (-1 when there is none).
    int FirstPage() const;
    bool HasPages() const { return !pages.empty(); }

    // After a Finish of a calculation wizard: runs the calculation of the sub-project through the
    // calculation drivers, then the results hook. True.
    bool ShowCalcResult();
    // The calculation wizard of a sub-project whose items have no page (ducts, simulations, an
    // offer without items) has nothing to ask: it finishes at once as a last page would, marking
    // the results step of the panel done, and gives kWizardAutoFinish so that its caller opens the
    // results (which calculate). kWizardCancel without a sub-project or a current document.
    int FinishWithoutPages();
    // Whether the calculation ran (set by ShowCalcResult).
    bool calculated = false;
};
