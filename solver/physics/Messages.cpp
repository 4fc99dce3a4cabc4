#include "solver/physics/Messages.h"

#include "core/LanguageText.h"
#include "core/Strings.h"
#include "solver/api/LibraryLog.h"

#include <cmath>
#include <fmt/xchar.h>

namespace dravix
{

namespace
{

struct MessageDef {
    const wchar_t* code;
    int kind;
    const wchar_t* text;
};

constexpr int E = kKindError;
constexpr int W = kKindWarning;

// Rows 1..154 of the message table, in row order. Source of codes and kinds: the library's fixed
// message list; row 65 carries CA011, the one warning code that no other row uses. The texts are
// Italian like the rest of the log and the error report. They contain no printf conversion, so
// RecordMessage can format them with any of its argument forms; where the fault belongs to a
// floor or a generator the report's columns say which.
constexpr MessageDef kMessages[kMessageCount] = {
    /*   1 */ {L"CE001", E, L"Quota sul livello del mare negativa"},
    /*   2 */ {L"CA001", W, L"Dato di progetto fuori dall'intervallo consigliato"},
    /*   3 */ {L"CE002", E, L"Dato di progetto non valido"},
    /*   4 */ {L"CE004", E, L"Canale da fumo: tipo di elemento non definito"},
    /*   5 */ {L"CE005", E, L"Canale da fumo: forma della sezione interna non definita"},
    /*   6 */ {L"CE006", E, L"Canale da fumo: forma della sezione esterna non definita"},
    /*   7 */ {L"CE007", E, L"Condotto fumi: forma della sezione interna non definita"},
    /*   8 */ {L"CE008", E, L"Condotto fumi: forma della sezione esterna non definita"},
    /*   9 */ {L"CE009", E, L"Condotto fumi: sezione interna nulla"},
    /*  10 */ {L"CE010", E, L"Condotto fumi: sezione esterna nulla"},
    /*  11 */ {L"CA002", W, L"Ultimo tratto del camino alto meno di 2 m"},
    /*  12 */ {L"CA003", W, L"Dato del camino fuori dall'intervallo consigliato"},
    /*  13 */ {L"CA004", W, L"Camino di oltre 6 piani con area della base nulla"},
    /*  14 */ {L"CE011", E, L"Generatore: tipologia dell'apparecchio non definita"},
    /*  15 */ {L"CE012", E, L"Canale coassiale: il canale da fumo non sta dentro il canale dell'aria"},
    /*  16 */ {L"CA005", E, L"Dato del generatore non valido"},
    /*  17 */ {L"CE013", E, L"Collettore fumi: tipo di elemento non definito"},
    /*  18 */ {L"CE014", E, L"Collettore fumi: forma della sezione interna non definita"},
    /*  19 */ {L"CE015", E, L"Collettore fumi: forma della sezione esterna non definita"},
    /*  20 */ {L"CE016", E, L"Ultimo tratto del camino alto meno di 3 m"},
    /*  21 */ {L"CE017", E, L"Generatore: tiraggio dell'aria (AIR_DRAFT) non positivo"},
    /*  22 */ {L"CE018", E, L"Generatore: valore ZINTTIR non positivo"},
    /*  23 */ {L"CE019", E, L"Ventilazione: area dell'apertura non positiva"},
    /*  24 */ {L"CE020", E, L"Ventilazione: quota dell'apertura non positiva"},
    /*  25 */ {L"CE021", E, L"Condotto fumi primario: forma della sezione interna non definita"},
    /*  26 */ {L"CE022", E, L"Condotto fumi primario: forma della sezione esterna non definita"},
    /*  27 */ {L"CE023", E, L"Condotto fumi primario: sezione interna nulla"},
    /*  28 */ {L"CE024", E, L"Condotto fumi primario: sezione esterna nulla"},
    /*  29 */ {L"CE025", E, L"Condotto fumi secondario: forma della sezione interna non definita"},
    /*  30 */ {L"CE026", E, L"Condotto fumi secondario: forma della sezione esterna non definita"},
    /*  31 */ {L"CE027", E, L"Condotto fumi secondario: sezione interna nulla"},
    /*  32 */ {L"CE028", E, L"Condotto fumi secondario: sezione esterna nulla"},
    /*  33 */ {L"CE029", W, L"Condotto fumi secondario alto meno di 2 m"},
    /*  34 */ {L"CE030", W, L"Camino coassiale: il condotto fumi non sta dentro il condotto dell'aria"},
    /*  35 */ {L"CE031", E, L"Dato del camino non valido"},
    /*  36 */ {L"CE032", E, L"Combustione: CO2 dichiarato oltre il massimo teorico del combustibile"},
    /*  37 */ {L"CA006", W, L"Dato della combustione fuori dall'intervallo consigliato"},
    /*  38 */ {L"CE033", E, L"Dato della combustione non valido"},
    /*  39 */ {L"IE001", E, L"Errore interno del calcolo"},
    /*  40 */ {L"IE002", E, L"Errore interno del calcolo"},
    /*  41 */ {L"IE003", E, L"Errore interno del calcolo"},
    /*  42 */ {L"IE004", E, L"Errore interno del calcolo"},
    /*  43 */ {L"IE005", E, L"Errore interno del calcolo"},
    /*  44 */ {L"IE006", E, L"Errore interno del calcolo"},
    /*  45 */ {L"IE008", E, L"Errore interno del calcolo"},
    /*  46 */ {L"IE009", E, L"Errore interno del calcolo"},
    /*  47 */ {L"IE010", E, L"Errore interno del calcolo"},
    /*  48 */ {L"CE034", E, L"Serie di potenze: argomento nullo con esponente nullo"},
    /*  49 */ {L"CE035", E, L"Serie di potenze: argomento negativo"},
    /*  50 */ {L"CA023", W, L"Serie di potenze: argomento fuori dall'intervallo di validit\u00E0"},
    /*  51 */ {L"CA007", W, L"Media della serie di potenze: esponente -1 non ammesso"},
    /*  52 */ {L"CE036", E, L"Massa volumica: costante del gas nulla"},
    /*  53 */ {L"CE037", E, L"Massa volumica: temperatura nulla"},
    /*  54 */ {L"CA008", W, L"Massa volumica: pressione fuori dall'intervallo di validit\u00E0"},
    /*  55 */ {L"CA009", W, L"Massa volumica: temperatura fuori dall'intervallo di validit\u00E0"},
    /*  56 */ {L"CE038", E, L"Velocit\u00E0: massa volumica nulla"},
    /*  57 */ {L"CE039", E, L"Velocit\u00E0: sezione nulla"},
    /*  58 */ {L"CA010", W, L"Velocit\u00E0: massa volumica fuori dall'intervallo di validit\u00E0"},
    /*  59 */ {L"CE040", E, L"Fattore d'attrito: numero di Reynolds negativo"},
    /*  60 */ {L"CE041", E, L"Fattore d'attrito: rugosit\u00E0 negativa"},
    /*  61 */ {L"CE042", E, L"Fattore d'attrito: diametro idraulico nullo"},
    /*  62 */ {L"CA012", W, L"Fattore d'attrito: numero di Reynolds fuori dall'intervallo di validit\u00E0"},
    /*  63 */ {L"CA013", W, L"Fattore d'attrito: rugosit\u00E0 fuori dall'intervallo di validit\u00E0"},
    /*  64 */ {L"CE043", E, L"Tratto: viscosit\u00E0 dinamica nulla"},
    /*  65 */ {L"CA011", W, L"Tratto: velocit\u00E0 fuori dall'intervallo di validit\u00E0"},
    /*  66 */ {L"CE044", E, L"Numero di Nusselt: fattore d'attrito del tubo liscio nullo"},
    /*  67 */ {L"CE045", E, L"Numero di Nusselt: rapporto dei fattori d'attrito negativo"},
    /*  68 */ {L"CE046", E, L"Numero di Nusselt: numero di Reynolds negativo"},
    /*  69 */
    {L"CA014", W, L"Numero di Nusselt: rapporto dei fattori d'attrito fuori dall'intervallo di validit\u00E0"},
    /*  70 */ {L"CA015", W, L"Numero di Nusselt: numero di Reynolds fuori dall'intervallo di validit\u00E0"},
    /*  71 */ {L"CE047", E, L"Tratto: diametro idraulico nullo nello scambio termico interno"},
    /*  72 */ {L"CE048", E, L"Perdita per attrito: diametro idraulico nullo"},
    /*  73 */ {L"CA016", W, L"Perdita per attrito: velocit\u00E0 fuori dall'intervallo di validit\u00E0"},
    /*  74 */ {L"CE049", E, L"Perdita di carico non calcolabile"},
    /*  75 */ {L"CE050", E, L"Perdita di carico non calcolabile"},
    /*  76 */ {L"CE051", E, L"Trasmissione termica: diametro idraulico esterno nullo"},
    /*  77 */ {L"CE052", E, L"Trasmissione termica non calcolabile"},
    /*  78 */ {L"CE053", E, L"Trasmissione termica: diametro idraulico esterno minore di quello interno"},
    /*  79 */ {L"CE054", E, L"Trasmissione termica: coefficiente SH fuori dall'intervallo di validit\u00E0"},
    /*  80 */ {L"CE055", E, L"Fattore di raffreddamento: calore specifico non positivo"},
    /*  81 */ {L"CE056", E, L"Fattore di raffreddamento: calore specifico del secondo flusso non positivo"},
    /*  82 */ {L"CE057", E, L"Temperatura di uscita: calore specifico non positivo"},
    /*  83 */ {L"CE058", E, L"Temperatura di uscita: calore specifico del secondo flusso non positivo"},
    /*  84 */ {L"CE059", E, L"Temperatura di uscita: rapporto delle capacit\u00E0 termiche pari a -1"},
    /*  85 */ {L"CE060", E, L"Tratto: coefficiente di scambio termico interno nullo"},
    /*  86 */ {L"CE061", E, L"Portata da pressione: massa volumica nulla"},
    /*  87 */ {L"CE062", E, L"Condotto fumi: sezione interna (AREA_INT) negativa"},
    /*  88 */ {L"CE063", E, L"Tratto: massa molare di una specie nulla"},
    /*  89 */ {L"CE064", E, L"Tratto: massa molare dei fumi nulla"},
    /*  90 */ {L"CE065", E, L"Tratto: diametro idraulico interno nullo"},
    /*  91 */ {L"CE066", E, L"Tratto: coefficiente SH nullo"},
    /*  92 */ {L"CE067", E, L"Miscelazione: massa molare del secondo flusso nulla"},
    /*  93 */ {L"CE068", E, L"Miscelazione: massa molare del primo flusso nulla"},
    /*  94 */ {L"CE069", E, L"Miscelazione: somma dei flussi molari nulla"},
    /*  95 */ {L"CE070", E, L"Temperatura di miscela: massa molare nulla"},
    /*  96 */ {L"CE071", E, L"Temperatura di miscela: portata nulla o iterazione non convergente"},
    /*  97 */ {L"CE072", E, L"Camino: tratto pi\u00F9 alto che lungo"},
    /*  98 */ {L"CE073", E, L"Condizioni iniziali: temperatura del locale nulla"},
    /*  99 */ {L"CE074", E, L"Condizioni iniziali: costante del gas dell'aria nulla"},
    /* 100 */ {L"CE075", E, L"Condizioni iniziali: temperatura dell'aria esterna nulla"},
    /* 101 */ {L"CE076", E, L"Sezione generica: diametro idraulico interno nullo"},
    /* 102 */ {L"CE077", E, L"Sezione generica: diametro idraulico esterno nullo"},
    /* 103 */ {L"CE078", E, L"Intercapedine coassiale: perimetro interno del condotto esterno nullo"},
    /* 104 */ {L"CE079", E, L"Pressione atmosferica: costante del gas dell'aria nulla"},
    /* 105 */ {L"CE080", E, L"Pressione atmosferica: temperatura dell'aria nulla"},
    /* 106 */ {L"CE081", E, L"Pressione atmosferica non calcolabile"},
    /* 107 */ {L"CE082", E, L"Portata da tiraggio: resistenze nulle"},
    /* 108 */ {L"CE083", E, L"Portata da tiraggio: tiraggio insufficiente"},
    /* 109 */ {L"CA017", W, L"Perdita di raccordo fuori dall'intervallo di validit\u00E0"},
    /* 110 */ {L"CA018", W, L"Perdita di raccordo: rapporto delle sezioni fuori dall'intervallo 0,02 - 1"},
    /* 111 */ {L"CA019", W, L"Perdita di raccordo: rapporto delle portate fuori dall'intervallo 0 - 1"},
    /* 112 */ {L"CA020", W, L"Perdita di raccordo fuori dall'intervallo di validit\u00E0"},
    /* 113 */ {L"CA021", W, L"Perdita di raccordo: rapporto fuori dall'intervallo 0,1 - 1"},
    /* 114 */ {L"CA022", W, L"Perdita di raccordo fuori dall'intervallo di validit\u00E0"},
    /* 115 */ {L"CE084", E, L"Combustione: frazione di O2 dell'aria comburente non positiva"},
    /* 116 */ {L"CE085", E, L"Combustione: composizione del combustibile vuota"},
    /* 117 */ {L"CE086", E, L"Combustione: eccesso d'aria non calcolabile"},
    /* 118 */ {L"CE087", E, L"Combustione: moli dei fumi non positive"},
    /* 119 */ {L"CE088", E, L"Combustione: moli dei fumi secchi non positive"},
    /* 120 */ {L"CE089", E, L"Combustione: massa dei fumi non positiva"},
    /* 121 */ {L"CE090", E, L"Combustione: frazione di CO2 fuori dall'intervallo 0 - 1"},
    /* 122 */ {L"CE091", E, L"Combustione: frazione di O2 fuori dall'intervallo 0 - 1"},
    /* 123 */ {L"CE092", E, L"Combustione: frazione di H2O fuori dall'intervallo 0 - 1"},
    /* 124 */ {L"CE093", E, L"Combustione: frazione di N2 fuori dall'intervallo 0 - 1"},
    /* 125 */ {L"CE094", E, L"Combustione: frazione di SO2 fuori dall'intervallo 0 - 1"},
    /* 126 */ {L"CA024", W, L"Dato della combustione fuori dall'intervallo consigliato"},
    /* 127 */ {L"CE095", E, L"Combustione: potere calorifico del combustibile non valido"},
    /* 128 */ {L"CA025", W, L"Avviso di calcolo"},
    /* 129 */ {L"CA026", W, L"Avviso di calcolo"},
    /* 130 */ {L"CA027", W, L"Avviso di calcolo"},
    /* 131 */ {L"CA028", W, L"Avviso di calcolo"},
    /* 132 */ {L"CA029", W, L"Avviso di calcolo"},
    /* 133 */ {L"CA030", W, L"Avviso di calcolo"},
    /* 134 */ {L"CA031", W, L"Avviso di calcolo"},
    /* 135 */ {L"CE096", E, L"Errore di calcolo"},
    /* 136 */ {L"CA032", E, L"Errore di calcolo"},
    /* 137 */ {L"CA033", E, L"Errore di calcolo"},
    /* 138 */ {L"CA034", E, L"Errore di calcolo"},
    /* 139 */ {L"CA035", E, L"Errore di calcolo"},
    /* 140 */ {L"CE097", E, L"Errore di calcolo"},
    /* 141 */ {L"CE098", E, L"Errore di calcolo"},
    /* 142 */ {L"CE099", E, L"Errore di calcolo"},
    /* 143 */ {L"CE100", E, L"Errore di calcolo"},
    /* 144 */ {L"CA036", E, L"Errore di calcolo"},
    /* 145 */ {L"CE101", E, L"Errore di calcolo"},
    /* 146 */ {L"CE102", E, L"Errore di calcolo"},
    /* 147 */ {L"CE103", E, L"Errore di calcolo"},
    /* 148 */ {L"CE104", E, L"Errore di calcolo"},
    /* 149 */ {L"CE105", E, L"Errore di calcolo"},
    /* 150 */ {L"CE106", E, L"Errore di calcolo"},
    /* 151 */ {L"CE107", E, L"Errore di calcolo"},
    /* 152 */ {L"CE108", E, L"Errore di calcolo"},
    /* 153 */ {L"CE109", E, L"Errore di calcolo"},
    /* 154 */ {L"CE110", E, L"Errore di calcolo"},
};

const MessageRow* rowOf(const CalcState& state, int number)
{
    if (number < 1 || number >= static_cast<int>(state.messageTable.size()))
        return nullptr;
    return &state.messageTable[number];
}

// The row's text (a printf format from the message table) with the arguments RecordMessage gives it.
std::wstring formatRowText(const std::wstring& text, int floor, int generator)
{
    if (floor != 0 && generator != 0)
        return FormatLanguageText(text, {floor, generator});
    if (floor != 0)
        return FormatLanguageText(text, {floor});
    if (generator != 0)
        return FormatLanguageText(text, {generator});
    return FormatLanguageText(text, {});
}

void writeBytes(std::FILE* file, const std::wstring& text)
{
    std::string bytes = WideToAnsi(text);
    ReplaceAll(bytes, "\n", "\r\n");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
}

double toDisplay(const UnitRecord& unit, float value)
{
    const double scale = unit.scale != 0.0f ? unit.scale : 1.0;
    return (static_cast<double>(value) - unit.b) / scale + unit.a;
}

} // namespace

void BuildMessageTable(CalcState& state)
{
    state.messageTable.assign(kMessageRows, MessageRow());
    for (int i = 0; i < kMessageCount; ++i)
        state.messageTable[i + 1] = MessageRow{i + 1, kMessages[i].code, kMessages[i].text, kMessages[i].kind, 0};
    // The messages of a whole case, past the correlations' own.
    state.messageTable[kMessageCaseNotConverged] =
        MessageRow{kMessageCaseNotConverged, L"CE111",
                   L"Calcolo del caso non convergente: tutte le verifiche del caso sono fallite", kKindError, 0};
    state.messageTable[kMessageIdleBackDraught] = MessageRow{
        kMessageIdleBackDraught, L"CA037",
        L"Apparecchio spento: i fumi degli altri apparecchi escono dal suo interruttore di tiraggio", kKindWarning, 0};
    state.kindPrefixes = {L"Error : ", L"WARNING: ", L"Information:"};
}

void BuildQuantityTables(CalcState& state)
{
    // Validity ranges of the physical quantities (id, name, lower, upper; SI units). The segment
    // calculation reads pressure, velocity and temperature; the other rows are kept empty.
    state.quantities = {};
    state.quantities[0] = {1, L"pressione assoluta", 0.0f, 150000.0f}; // Pa
    state.quantities[1] = {2, L"velocita", -1000.0f, 1000.0f};         // m/s
    state.quantities[2] = {3, L"temperatura", 0.0f, 3000.0f};          // K
    state.units[kUnitTemperature] = {0.0f, 1.0f, 273.15f};             // degrees Celsius
    state.units[kUnitPressure] = {0.0f, 1.0f, 0.0f};                   // Pa
    state.units[kUnitVelocity] = {0.0f, 1.0f, 0.0f};                   // m/s
}

int RecordMessage(CalcState& state, int row, int floor, int generator)
{
    const MessageRow* message = rowOf(state, row);
    const int kind = message ? message->kind : kKindError;
    const std::wstring prefix = (kind >= 0 && kind < 3 ? state.kindPrefixes[kind] : std::wstring()) +
                                (message ? message->code : std::wstring());
    const std::wstring text = message ? formatRowText(message->text, floor, generator) : std::wstring();
    LogLine(L"\tSolutore [{}] : {}", prefix, text);
    return kind;
}

void WriteMessageBlock(CalcState& state, std::FILE* file, int& errorTotal, int& warningTotal, const std::wstring& label,
                       int floor, int generator, MessageList& list)
{
    if (!file || list.Count() <= 0)
        return;
    ReportState& report = state.report;
    if (report.caseHeaderPending || report.iterationHeaderPending) {
        if (report.caseHeaderPending) {
            writeBytes(file, fmt::format(L"   CASO              : {}\n", report.caseNumber));
            report.caseHeaderPending = 0;
        }
        if (report.iterationHeaderPending) {
            writeBytes(file, fmt::format(L"   N\u00B0 ITERAZIONE     : {}\n", report.iterationNumber));
            report.iterationHeaderPending = 0;
        }
        writeBytes(file, L"     n\u00B0mess  condotto            piano    generatore    tipo di mess.   codice\n");
    }
    for (int number : list.numbers) {
        const MessageRow* message = rowOf(state, number);
        const int kind = message ? message->kind : kKindError;
        if (kind == kKindError)
            ++errorTotal;
        else
            ++warningTotal;
        const int running = errorTotal + warningTotal;
        std::wstring line;
        if (floor != 0 && generator != 0)
            line = fmt::format(L"     {:04}    {:<19} {}        {}                ", running, label, floor, generator);
        else if (floor != 0)
            line = fmt::format(L"     {:04}    {:<19} {}                         ", running, label, floor);
        else if (generator != 0)
            line = fmt::format(L"     {:04}    {:<19}          {}                ", running, label, generator);
        else
            line = fmt::format(L"     {:04}    {:<19}                           ", running, label);
        line += kind == kKindError ? L"errore  " : L"warning ";
        line += fmt::format(L"     {}\n     \"{}\"\n\n", message ? message->code.c_str() : L"",
                            message ? message->text.c_str() : L"");
        writeBytes(file, line);
    }
    std::fflush(file);
    list.Clear();
}

void SetVerificationTexts(CalcState& state)
{
    VerificationTextTable& t = state.verificationTexts;
    t = VerificationTextTable();
    auto set = [&t](int method, int verification, const wchar_t* title, const wchar_t* description, int decimals) {
        t.title[verification][method] = title;
        t.description[verification][method] = description;
        t.decimals[verification][method] = decimals;
    };
    const bool positive = state.pressureMode == 1;

    // Every norm checks the inner wall temperature and the velocity under the same texts.
    for (int method : {kMethodUNI10640, kMethodUNI10641, kMethodEN13384_1, kMethodEN13384_2}) {
        set(method, VERTEMP, L"#1282", L"#1376", 1);
        set(method, VERVELOC, L"#1281", L"#1377", 1);
    }

    set(kMethodUNI10640, VERPRESS, L"#1364", L"#1378", 1);

    set(kMethodUNI10641, VERPRESS, L"#1364", L"#1379", 1);
    set(kMethodUNI10641, VERPRESG, L"#1365", L"#1380", 1);

    set(kMethodEN13384_1, VERPRESS, L"#1364", positive ? L"#1382" : L"#1375", 1);
    if (positive) {
        set(kMethodEN13384_1, VERPRESG, L"#1367", L"#1383", 1);
        set(kMethodEN13384_1, VERPRCDF, L"#1368", L"#1384", 1);
    } else {
        set(kMethodEN13384_1, VERPRESG, L"#1280", L"#1381", 1);
    }

    set(kMethodEN13384_2, VERPRESS, L"#1364", L"#1385", 1);
    set(kMethodEN13384_2, VERPRESG, L"#1283", L"#1386", 4);
    set(kMethodEN13384_2, VERPRCDF, L"#1366", L"#1384", 1);
}

void EvaluateVerification(VerificationRecord& r)
{
    // A value or limit that is not a finite number compares true in some tests (an infinite value
    // below its upper limit): it never passes.
    if (r.mode != -100 && (!std::isfinite(r.value) || !std::isfinite(r.lower) || !std::isfinite(r.upper))) {
        r.verdict = 0;
        return;
    }
    switch (r.mode) {
    case 0:
        r.verdict = r.upper == r.value ? 1 : 0;
        break;
    case 1:
        r.verdict = r.value > r.lower ? 1 : 0;
        break;
    case 2:
        r.verdict = r.value >= r.lower ? 1 : 0;
        break;
    case 3:
        r.verdict = (r.value > r.lower && r.upper > r.value) ? 1 : 0;
        break;
    case 4:
        r.verdict = (r.value >= r.lower && r.upper >= r.value) ? 1 : 0;
        break;
    case -1:
        r.verdict = r.upper > r.value ? 1 : 0;
        break;
    case -2:
        r.verdict = r.upper >= r.value ? 1 : 0;
        break;
    case -100:
        r.verdict = -1;
        break;
    default:
        break; // an unknown mode leaves the verdict as it was
    }
}

int FormatVerification(const UnitRecord& unit, int decimals, VerificationRecord& r, std::wstring& text)
{
    const double v = toDisplay(unit, r.value);
    const double lo = toDisplay(unit, r.lower);
    const double hi = toDisplay(unit, r.upper);
    decimals = PrintfPrecision(decimals);
    switch (r.mode) {
    case 0:
        text = fmt::format(L"{:.{}f}=({:.{}f})", v, decimals, hi, decimals);
        return r.verdict;
    case 1:
    case 2:
        text = fmt::format(L"{:.{}f}>({:.{}f})", v, decimals, lo, decimals);
        return r.verdict;
    case 3:
    case 4:
        text = fmt::format(L"({:.{}f})<{:.{}f}<({:.{}f})", lo, decimals, v, decimals, hi, decimals);
        return r.verdict;
    case -1:
    case -2:
        text = fmt::format(L"{:.{}f}<({:.{}f})", v, decimals, hi, decimals);
        return r.verdict;
    case -100:
        text.clear();
        r.verdict = -1;
        return kNoVerdict;
    default:
        return kNoVerdict;
    }
}

} // namespace dravix
