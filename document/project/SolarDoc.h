#pragma once
// SolarDoc: one sub-project of a project document (a flue system, a solar plant, a duct, a 2-D
// elevation): its project variables, placed catalogue items with their design objects, joints,
// quote rows and calculation cases. The view commands act on its design view when it has one.

#include "core/Vars.h"
#include "document/objects/ObjectScene.h"
#include "document/project/CalculationState.h"
#include "document/project/CaseMaps.h"
#include "document/project/DocumentServices.h"
#include "document/project/TovraSubDoc.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Connection;
class FormulaParser;
class Object;
class SolarObject;
class SubDocView;
class TovraDoc;
class XmlNode;
struct RunContext;
struct XmlTree;

class SolarDoc : public TovraSubDoc
{
  public:
    // Sets the default project variables and panel flags (see the .cpp).
    SolarDoc(TovraDoc* owner, const std::wstring& typeKey, const std::wstring& viewKind, const std::wstring& name,
             const std::wstring& parentName);
    // Logs "~SolarDoc()" and destroys the items, the design objects and every owned member.
    ~SolarDoc() override;
    SolarDoc(const SolarDoc&) = delete;
    SolarDoc& operator=(const SolarDoc&) = delete;

    TovraDoc* owner = nullptr;
    // What the sub-project calls in the folders above the document: its owner's when it has one,
    // else given by whoever made it (empty: none).
    DocumentServices services;
    SubDocView* glView = nullptr; // set by the window layer; not owned
    std::unique_ptr<FormulaParser> quoteParser;
    int subDocId = 0;
    std::wstring typeKey;
    std::wstring viewKind;
    std::wstring subName;
    std::wstring parentName;
    int state = 0;
    int selectionStamp = 0;
    int outerTabIndex = 0;
    ObjectScene scene;
    std::vector<SolarObject*> items; // owned, placing order
    Vars projectVars;
    std::map<std::wstring, void*> quoteObjects; // used by the quote generation
    VarsArray quoteRows;
    VarsArray quoteRows2;
    // What the last making of the quote from the design did with the user's edits of its rows (the
    // parts whose edits were kept and those whose rows went with their items), said by the quote
    // window when it opens next; not saved.
    std::wstring quoteEditsNote;
    std::vector<bool> panelFlags;
    int hasInfoProjectForm = 0;
    int assemblyFlag = 0;
    int is2d = 0;
    int isWide3d = 0;
    std::vector<SolarObject*> selectedItems;
    std::vector<Connection*> selectedConnections;
    std::vector<SolarObject*> collectorItems;
    Vars collectorVars;
    int hasCollectorItems = 0;
    CaseMapArray resultMaps;
    CaseMapArray inputMaps;
    // The duct driver's solvers, one per case, kept for the results dialog (an array of the calc
    // layer; released with the sub-project).
    std::shared_ptr<void> veltarSolvers;
    double drawScale = 0;
    int drawTextHeight = 0;
    // 1 once the calculation wizard stored data or a result case was applied (kept in memory only).
    int dataChanged = 0;
    // The three states below are saved with the project (the "outdated" attribute of its
    // element, CalculationState.h), so that what was out of date when it was saved is so when it
    // is opened again.
    // 1 while the flue drawing no longer matches the calculation data; cleared when the flue
    // assembly is generated again.
    int drawingOutdated = 0;
    // 1 once the design or its data changed after the calculation whose results the sub-project
    // holds (or had applied to it), until results of the design as it stands are applied to it:
    // while it is set the project panel's results step stays taken back and its readers refuse
    // them (document/project/CalculationState.h).
    int resultsOutdated = 0;
    // 1 once the design or its data changed after the calculation whose case maps the sub-project
    // holds, until a calculation leaves new ones (kept in memory only, as the case maps are).
    int calculationOutdated = 0;
    // 1 while the quote rows no longer match the design data; cleared each time the quote dialog
    // fills its grid.
    int quoteOutdated = 0;

    // Places the sub-project's window in its document's view (nothing to place without windows).
    // False without an owner or when the window layer fails.
    bool CreateTabs();
    // A new item with the next free id: SetQuery(query, name_select); appended and the document
    // marked modified, or null (nothing added) when it cannot be set up.
    SolarObject* AddSolarObject(const std::wstring& query, const std::wstring& name_select);
    // The same with the id the new item takes (NextObjectId(this) above).
    SolarObject* AddSolarObject(const std::wstring& query, const std::wstring& name_select, int id);
    void ClearSelection();
    void SelectConnection(Connection* connection);
    void UpdateScene();
    // The design was changed (an item moved, turned, resized, joined, hidden or deleted): the
    // document is marked modified, so its tab shows it and closing asks about it, and what was
    // worked out from the design before is out of date as the edit's kind says (NoteDesignEdit,
    // CalculationState.h); the default kind is a change of the design's items.
    void MarkDesignChanged(DesignEdit edit = DesignEdit::ItemChanged);

    // --- project element (".tovra" "project" and the export tree) ---
    // Appends "project" under parent; with caseMap the case's variables are set over copies of the
    // project and item variables. A sub-project without items is written too. False when an
    // element could not be created (reported with 857). withOutdated: the project's own file, which
    // keeps what is out of date (attribute "outdated", CalculationState.h); a case's document and the
    // export tree hold what was just calculated.
    static bool SaveXml(XmlNode* parent, SolarDoc* sub, CaseMap* caseMap, bool withOutdated = false);
    bool LoadXml(const XmlNode* element) override;
    static bool ReadSolarObjects(SolarDoc* sub, const XmlNode* element);
    static bool ReadJoints(SolarDoc* sub, const XmlNode* element);
    static bool ReadAccessories(SolarDoc* sub, const XmlNode* element);
    static bool LoadDocumentFile(SolarDoc* sub, const std::wstring& path);
    // Why the last LoadXml failed ("" after a success). An exception an element makes an object
    // throw is caught here and reported by element name and line.
    std::wstring loadError;
    // The same reason as the windows show it, in the program's language ("" when loadError is all
    // there is).
    std::wstring loadErrorShown;
    // The last LoadXml failed at a number the file holds that is not read whole (a placed item's
    // stretch "3,5"): the file is refused as it stands, as one beyond a bound is.
    bool loadRefusedNumber = false;
    // The last LoadXml failed at an out-of-date mark naming a word this program does not know: the
    // file is refused as it stands too.
    bool loadRefusedMark = false;

    // --- export tree for the calculation library ---
    // Builds "Export_Dravix_100" with this sub-project's "project" for one case. False (tree left
    // empty) when tree already holds a document, the document cannot be made, or an element
    // cannot be created.
    static bool BuildExportTree(XmlTree& tree, SolarDoc* sub, CaseMap* caseMap);

    // --- lookups, deletion, quote keys ---
    static SolarObject* FindObjectById(const SolarDoc* sub, int id);
    static int NextObjectId(const SolarDoc* sub);
    static void FindObjectsByVar(const SolarDoc* sub, const std::wstring& name, const std::wstring& value,
                                 std::vector<SolarObject*>& out, bool clear);
    static int CountObjectsByVar(const SolarDoc* sub, const std::wstring& name, const std::wstring& value);
    static void SelectObject(SolarDoc* sub, SolarObject* item);
    static bool DeleteObject(SolarDoc* sub, SolarObject* item, bool check);
    static bool CacheQuoteKeys(SolarDoc* sub);
    static bool FindQuoteObjects(SolarDoc* sub, std::vector<SolarObject*>* out, const std::wstring& manufacturer1,
                                 const std::wstring& manufacturer2, const std::wstring& solarType,
                                 const std::wstring& group);
    static double CalcDibaPrice(SolarDoc* sub, const std::wstring& offerType);
    static SolarObject* FindObjectByModel(const SolarDoc* sub, const Object* object);
    // Catalogue variable resultName (Get with an empty default, so it is added empty when missing)
    // of the first placed item, in list order, whose design object's variable name equals value
    // exactly (name matched ignoring case); "" when no item matches.
    static std::wstring GetGroupObjectVar(SolarDoc* sub, const std::wstring& name, const std::wstring& value,
                                          const std::wstring& resultName);
    int FindObjectsByName(std::vector<SolarObject*>& out, const std::wstring& query, int defined) const;

    // --- flue assembly generation ---
    // The flue design of source (null: the "Home" sub-project of the context's document) assembled
    // from its configuration (the context's catalogue) into target, then quoted on source with
    // target as the design. 1 when done; 0 when it failed (the reason is logged and, outside
    // unattended runs, shown) or target has no flue assembly among its services.
    static int GeneraDaConfDraw(SolarDoc* source, SolarDoc* target, const RunContext& context);

    // --- preparation before an unattended run (document/BatchPrep.h) ---
    // Completes the placed items from the catalogue and the climate data and writes the "web"
    // summary values into projectVars, reading context's catalogue. Reports nothing; always 1.
    int PreparaDatiBatch(bool fromWizard, const RunContext& context);

    // --- case maps and result access (case c from 0; std::out_of_range for a case outside its
    // array, or a negative n) ---
    Vars GetResultObjectVars(int c, const std::wstring& group, int n);
    Vars* GetResultObjectVarsPtr(int c, const std::wstring& name, const std::wstring& value, int n);
    Vars GetResultObjectVarsSolar(int c, const std::wstring& group, int n);
    CaseEntry* GetResultGroupVars(int c, const std::wstring& group);
    CaseEntry* FindResultEntry(int c, int key);
    CaseEntry* GetInputObjectVars(int c, const std::wstring& group, int n);
    Vars* GetInputObjectVarsSolar(int c, const std::wstring& group, int n);
    CaseEntry* FindInputEntry(int c, int key);
    int CountObjectsOfGroup(const std::wstring& group) const;
    void StoreCaseResults(int c, Vars projectVars);
    void FindNewElemQueryIds(int c, std::vector<int>& ids);

    // --- TovraSubDoc ---
    void Refresh() override;
    void ShowAllObjects() override;
    void Update() override;
    void SelectElementsMode() override;
    void SelectConnectionsMode() override;
    void SelectAccessoriesMode() override;
    void SelectDimensionsMode() override;
    void InfoMode() override;
    void CameraPreset0() override;
    void CameraPreset1() override;
    void CameraPreset2() override;
    void CameraPreset3() override;
    void CameraPreset4() override;
    void CameraPreset5() override;
    void TrimetricView() override;
    void PreviousView() override;
    void NextView() override;
    void ZoomWindowMode() override;
    void ZoomExtents() override;
    void ZoomIn() override;
    void ZoomOut() override;
    void ZoomMode() override;
    void OrbitMode() override;
    void PanMode() override;
    void NavigateMode() override;
    void ToggleMaximizedViewport() override;
    void ReservedCommand1() override;
    void MoveMode() override;
    void RotateMode() override;
    void ReservedCommand2() override;
    void ApplyCollisionSetting() override;
    void MoveSnapMode() override;
    void Print() override;
    void AddDimensionMode() override;
    int GetMode() override;

  private:
    // LoadXml's reading of the children of element; current follows the element being read.
    bool loadXmlElements(const XmlNode* element, const XmlNode*& current);
    std::vector<SolarObject*> objectsOfGroup(const std::wstring& group) const;
    void setMode(int mode, bool stateZeroOnly, bool refresh);
    void cameraPreset(int kind, double pitch, double yaw);
    // Stored entry records handed out by the accessors (stable until the next call).
    CaseEntry m_entry;
};

// Destroys a sub-project.
void DeleteSolarDoc(SolarDoc* sub);
// For a process that ends at once (an unattended run's program): writes what destroying the
// sub-project writes (its log line) and leaves its memory to the system, which takes it back whole
// at the process's end instead of object by object. Nothing for a null sub-project.
void LeaveSolarDocToProcessEnd(SolarDoc* sub);

// Whether a sub-project named subName is a design of its project made of the catalogue's elements
// (the 3-D design "#1523", the 2-D drawing "#1524", the element drawing "#1534") rather than the
// project that is calculated: its items are elements, its ids its own.
bool IsElementDesignName(const std::wstring& subName);
