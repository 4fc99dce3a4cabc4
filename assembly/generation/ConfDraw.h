#pragma once
// CConfDraw: the configurator of a chimney assembly. The driver (FlueAssembly.h) fills it with
// what it read from the flue project; GenerateProgetto turns a chimney configuration of the
// catalogue ("elements" records of GROUP "CONFIG_DIS") into the element, joint and accessory
// tables that the driver places; GenerateCdfConfig appends the chain of one connection pipe.
//
// The work tables hold explicit row counts and are bounded: a table never ends at an empty row,
// and a configuration that needs more rows than a table holds fails with a message instead of
// writing past it. Catalogue searches bind every name and compare diameters as numbers.

#include "assembly/generation/ElementLengths.h"
#include "core/Vars.h"

#include <string>
#include <vector>

class CommonDb;

// One component of a configuration (a row of mCompon).
struct ComponentRow {
    int recordId = 0; // objid of the COMPON record
    int number = 0;   // 1-based among the valid components
    int typology = 0; // id_typology (idCur for an offset-bend component)
    int channel = 1;  // 1 primary, 2 secondary
    int duplic = 0;   // 1 = filler
    int nodes = 0;    // nNode of the typology
    int typeElem = 0; // typeElem of the typology
};

// One connection between two components (a row of mConness).
struct ConnectionRow {
    int recordId = 0;
    int number = 0;
    int parent = 0; // objid of the parent COMPON record
    int nodePad = 0;
    int child = 0;
    int nodeFig = 0;
};

// The catalogue element found for a non-filler component, with its lengths in millimetres.
struct ChosenElement {
    int id = 0;
    double hMin = 0;
    double hY3Conn = 0;
};

// Output rows. Element rows are numbered from 0 in the table; joints name them from 1 (0 = none).
struct ElementRow {
    int id = 0;
    double elongation = 0; // 0 or 1: none
    double rotation = 0;   // degrees
};
struct JointRow {
    int number = 0;
    int rowA = 0;
    int connA = 0;
    int rowB = 0;
    int connB = 0;
};
struct AccessoryRow {
    int elementRow = 0; // 0-based
    int connElement = 0;
    int id = 0;
    int connAccessory = 0;
    double hAcc = 0; // millimetres
};

struct AssemblyTables {
    static constexpr size_t kMaxElements = 200; // joints address elements 1..200
    static constexpr size_t kMaxJoints = 201;
    static constexpr size_t kMaxAccessories = 201;
    std::vector<ElementRow> elements;
    std::vector<JointRow> joints;
    std::vector<AccessoryRow> accessories;
    void Clear()
    {
        elements.clear();
        joints.clear();
        accessories.clear();
    }
};

// An accessory row of GetAccessCom: catalogue id of the accessory, NODO_PAD, NODO_ACC, H_ACC.
struct AccessoryChoice {
    int id = 0;
    int nodePad = 0;
    int nodeAcc = 0;
    int hAcc = 0;
};

class CConfDraw
{
  public:
    // The configurations, element classes and elements are read from db.
    explicit CConfDraw(CommonDb& catalogue) : db(catalogue) {}

    CommonDb& db;

    std::wstring strMethod;
    int nTipoConf = 1;
    std::wstring strRacc;
    std::wstring strTerm;
    std::wstring strCur;
    std::vector<float> m_hInterpiani;
    int nInterpiani = 0;
    float fAltezzaHi = 0;
    float fSpost = 0;
    float fCurvaSpostAngle = 0;
    float fToll = 0;
    float fTollTT = 0;
    int idParFumiPri = 0;
    int idParFumiSec = 0;
    int idRacc = 0;
    int idTerm = 0;
    int idCur = 0;

    // Unattended: errors go to the log only, never to a message box.
    bool unattended = false;
    // Why the last GenerateProgetto or GenerateCdfConfig failed ("" after a success).
    std::wstring failure;

    // --- element class lookups (the catalogue's current table must be "elements") ---
    int GetWallId(const std::wstring& wall) const;
    // id_typology, nNode and typeElem of a typology name; all 0 when it is unknown.
    void GetTypology(const std::wstring& typology, int& id, int& nodes, int& typeElem) const;
    int GetClassId(int wallId, int typologyId) const;
    int GetClassIdByName(double elementId) const;
    // The first element of the class with the diameters (mm); out lengths in mm. 0 when none.
    int FindElemento(int classId, bool primary, int diameter, int secondaryDiameter, double& hMin,
                     double& hY3Conn) const;
    // Up to 21 elements of the class with the diameters into rows 1.. of matrix (id, 0, H_MIN,
    // H_MAX in mm, weight 1). True when row 1 was stored.
    bool FillMatrix(LengthCandidates& matrix, int classId, int diameter, int secondaryDiameter) const;
    // The accessory rows of component record componentId on wall wallId, appended to out.
    // Returns the number of rows appended.
    int GetAccessCom(int componentId, int wallId, std::vector<AccessoryChoice>& out, double diameter,
                     double secondaryDiameter) const;

    // The chimney assembly of configuration configName into tables (cleared first). errors is set
    // to 0 and raised for each logged error. 1 when the tables were written; 0 with failure set.
    int GenerateProgetto(const std::wstring& configName, int DiaIntFumiPri, int DiaIntFumiSec,
                         const std::wstring& wallPri, const std::wstring& wallSec, AssemblyTables& tables, int& errors);

    // The chain of one connection pipe (its catalogue variables pipe) from its configuration to
    // inlet 3 of the connector at element row connectorRow (0-based), appended to tables. False
    // with failure set when the chain cannot be built whole (the tables are then as before).
    bool GenerateCdfConfig(Vars& pipe, int connectorRow, AssemblyTables& tables, int& errors);

    // --- steps, public for the tests ---
    // Element choice and output tables from the components, connections and chosen elements.
    int AssemblaElementi(AssemblyTables& tables, int DiaIntFumiPri, int DiaIntFumiSec,
                         const std::vector<ComponentRow>& compon, const std::vector<ConnectionRow>& conness,
                         const std::vector<ChosenElement>& chosen, int idCurUsed);

  private:
    void reportError(int id, const std::wstring& detail);
};

// Joint rows of the component graph while they become joints between elements.
struct JointWork {
    int component = 0; // 0: a joint of the configuration; else the 1-based position of the component
    int element = 0;   // element number on the A side (1 for a configuration joint)
    int number = 0;    // connection number
    int a = 0;         // parent id, then its component position, then its element row (1-based)
    int nodeA = 0;
    int b = 0;
    int nodeB = 0;
};

// The closing steps of the element assembly: joints between the components' elements and the
// element, accessory and joint tables (exposed for the tests). elements[c] lists component c's
// element ids in order; stretch[c] the elongation factor of each (0 = fixed). accessories is
// called for every element row with (component, element id) and returns its accessory rows.
// rotation gives each element's rotation. False with failure set when a table would overflow.
struct ElementTablesInput {
    int kind = 1;
    std::vector<ComponentRow> compon;
    std::vector<ConnectionRow> conness;
    std::vector<std::vector<int>> elements;
    std::vector<std::vector<double>> stretch;
};
using AccessoryLookup = std::vector<AccessoryChoice> (*)(void* context, const ComponentRow& component, int elementId);
using RotationLookup = double (*)(void* context, int elementId);
bool WriteElementTables(const ElementTablesInput& in, AssemblyTables& tables, AccessoryLookup accessories,
                        RotationLookup rotation, void* context, std::wstring& failure);
