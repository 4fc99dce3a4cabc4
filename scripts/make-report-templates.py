#!/usr/bin/env python3
"""Writes the RTF report templates under Data/ in Italian and English.

Every template set is written twice: Italian in its own folder (Data/Relaz_Calc/Fumi/...) and
English in the sub-folder "eng" of it (Data/Relaz_Calc/Fumi/eng/...), which the report writer uses
when the program's language is English. Columns are RTF tables (rows and cells), never tab stops,
so a word processor keeps every value under its heading. A table row whose placeholders name
variables with '#' is repeated by the report writer once per numbered variable (NAME_1, NAME_2 ...).

Run from the repository root:  python3 scripts/make-report-templates.py
"""
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
DATA = ROOT / "Data"
LANGS = ("ita", "eng")
WIDTH = 9638  # text width in twips (A4, 2 cm margins)


def tr(text, lang):
    """A text is either language-neutral (str) or a pair (Italian, English)."""
    if isinstance(text, tuple):
        return text[LANGS.index(lang)]
    return text


def rtf(text):
    """Unicode text as RTF in code page 1252: braces and backslashes escaped, 8-bit bytes as \\'hh.
    Placeholders %$NAME[unit]$% are written the same way, so a unit such as °C becomes \\'b0C."""
    out = []
    for ch in text:
        if ch in "\\{}":
            out.append("\\" + ch)
        elif ord(ch) < 128:
            out.append(ch)
        else:
            byte = ch.encode("cp1252")[0]
            out.append("\\'%02x" % byte)
    return "".join(out)


def header(title, lang):
    deflang = 1040 if lang == "ita" else 2057
    return ("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
            "{\\f1\\froman\\fcharset0 Times New Roman;}}{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;"
            "\\red0\\green255\\blue255;\\red0\\green255\\blue0;\\red255\\green0\\blue255;\\red255\\green0\\blue0;"
            "\\red255\\green255\\blue0;\\red255\\green255\\blue255;\\red0\\green0\\blue128;\\red220\\green220\\blue220;}\n"
            "\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134\\deflang%d\n"
            "{\\info{\\title %s}{\\author Tovra}}\n" % (deflang, rtf(title)))


class Body:
    """The body of one template, built in one language."""

    def __init__(self, lang):
        self.lang = lang
        self.parts = []

    def t(self, text):
        return rtf(tr(text, self.lang))

    def title(self, text):
        self.parts.append("\\pard\\plain\\qc\\f0\\fs32\\b %s\\b0\\par " % self.t(text))

    def centred(self, text, size=20):
        self.parts.append("\\pard\\plain\\qc\\f0\\fs%d %s\\par " % (size, self.t(text)))

    def heading(self, text, page=False):
        self.parts.append("\\pard\\plain%s\\sb240\\sa120\\keepn\\f0\\fs24\\b %s\\b0\\par "
                          % ("\\page" if page else "", self.t(text)))

    def subheading(self, text):
        self.parts.append("\\pard\\plain\\sb120\\sa60\\keepn\\f0\\fs20\\b %s\\b0\\par " % self.t(text))

    def para(self, text, italic=False, size=20, bold=False):
        style = ("\\i" if italic else "") + ("\\b" if bold else "")
        end = ("\\i0" if italic else "") + ("\\b0" if bold else "")
        self.parts.append("\\pard\\plain\\f0\\fs%d%s %s%s\\par " % (size, style, self.t(text), end))

    def picture(self, placeholder):
        self.parts.append("\\pard\\plain\\qc\\f0\\fs20 %s\\par " % rtf(placeholder))

    def fields(self, rows, label_width=5200, size=20):
        """Label and value, one table row each."""
        for label, value in rows:
            self.parts.append("\\trowd\\trgaph70\\trleft0\\cellx%d\\cellx%d\\pard\\intbl\\plain\\f0\\fs%d %s\\cell %s\\cell \\row "
                              % (label_width, WIDTH, size, self.t(label), self.t(value)))
        self.parts.append("\\pard\\plain ")

    def table(self, columns, rows, size=18):
        """columns: (heading, width in twips, alignment 'l'/'r'/'c'); rows: lists of cell texts.
        The widths are scaled to the text width."""
        total = sum(w for _, w, _ in columns)
        edges, at = [], 0
        for _, w, _ in columns:
            at += w
            edges.append(round(at * WIDTH / total))
        align = {"l": "\\ql", "r": "\\qr", "c": "\\qc"}

        def row(cells, head):
            out = "\\trowd\\trgaph70\\trleft0" + ("\\trhdr" if head else "")
            for e in edges:
                out += ("\\clcbpat10" if head else "") + "\\clbrdrb\\brdrs\\brdrw10" + "\\cellx%d" % e
            out += "\\pard\\intbl\\plain\\f0\\fs%d " % size
            for (_, _, a), cell in zip(columns, cells):
                text = self.t(cell)
                out += "%s %s%s%s\\cell " % (align[a], "\\b " if head else "", text, "\\b0" if head else "")
            return out + "\\row "

        self.parts.append(row([h for h, _, _ in columns], True))
        for cells in rows:
            self.parts.append(row(cells, False))
        self.parts.append("\\pard\\plain ")

    def raw(self, text):
        self.parts.append(text)

    def text(self):
        return "".join(self.parts)


def write(folder, name, title, build):
    """Writes folder/name.rtf (Italian) and folder/eng/name.rtf (English). The body group is
    closed before the document's last brace, so the writer's trimmed and untrimmed copies both
    keep the report's groups balanced."""
    for lang in LANGS:
        body = Body(lang)
        build(body)
        target = folder / (name + ".rtf") if lang == "ita" else folder / "eng" / (name + ".rtf")
        target.parent.mkdir(parents=True, exist_ok=True)
        content = header(tr(title, lang), lang) + "{" + body.text() + "\\par }}"
        target.write_bytes(content.encode("ascii"))


def item_fields(label, extra):
    """A catalogue item's name (under label) and code, then the rows of extra."""
    return [(label, "%$NAME$%"), (L("Codice", "Code"), "%$CODE$%")] + list(extra)


def write_fields(folder, name, title, heading, rows):
    """A template of one heading over label and value rows (see Body.fields)."""
    def build(b):
        b.heading(heading)
        b.fields(rows)
    write(folder, name, title, build)


def L(ita, eng):
    return (ita, eng)


# ---------------------------------------------------------------------------------------------
# Flue calculation report
# ---------------------------------------------------------------------------------------------

FLUE_TITLE = L("Relazione di calcolo sistema fumario", "Flue system calculation report")
ZINDO_TITLE = L("Relazione tecnica sintetica del sistema fumario", "Flue system technical summary")


def project_head(b, title, extra=(), subtitle=None):
    """A report's first page: its title, the project's description (and subtitle), then the project's
    data, its persons and building, followed by the rows of extra and the designer's notes of the
    results window (REPORT_NOTES, the sub-project's NOTE_CALC)."""
    b.title(title)
    b.centred("%$DESCPRO$%", 24)
    if subtitle:
        b.centred(subtitle)
    b.heading(L("Dati del progetto", "Project data"))
    b.fields([
        (L("Progetto", "Project"), "%$CODPRO$% - %$DESCPRO$%"),
        (L("Data del progetto", "Project date"), "%$DATAMOD$%"),
        (L("Data della relazione", "Report date"), "%$REPORT_DATE$%"),
        (L("Committente", "Client"), "%$CLIRAGSOC$%, %$CLIIND$% %$CLILOC$% %$CLIPROV$%"),
        (L("Progettista", "Designer"), "%$PROGET$%"),
        (L("Installatore", "Installer"), "%$INSTAL$%"),
        (L("Edificio", "Building"), "%$EDINAME$%, %$EDIIND$% %$EDILOC$%"),
    ] + list(extra) + [(L("Note del progettista", "Designer's notes"), "%$REPORT_NOTES$%")])


def flue_header(b, compact=False):
    if compact:
        title = L("Relazione tecnica sintetica del sistema fumario", "Technical summary of the flue system")
    else:
        title = L("Relazione di calcolo del sistema di evacuazione dei fumi", "Calculation report of the flue system")
    project_head(b, title, [
        (L("Località di calcolo", "Town of the calculation"), "%$SITE_TOWN$%"),
        (L("Altitudine [m]", "Altitude [m]"), "%$SITE_ALTITUDE[m][0]$%"),
    ], subtitle=L("Calcolo secondo %$METHOD$%", "Calculated by %$METHOD$%"))
    b.para("%$SITE_WARNING$%", bold=True)
    b.heading(L("Metodo di calcolo", "Calculation method"))
    b.fields([
        (L("Norma", "Standard"), "%$METHOD$%"),
        (L("Funzionamento", "Operation"), "%$FLUE_PRESSURE_MODE$%"),
        (L("Condizioni di esercizio", "Operating conditions"), "%$FLUE_OPERATION$%"),
        (L("Segno delle pressioni", "Sign of the pressures"), "%$FLUE_PRESSURE_SIGN$%"),
        (L("Numero di piani", "Number of floors"), "%$NUM_PIANI$%"),
        (L("Generatori per piano", "Appliances per floor"), "%$NUM_GENXPIANO$%"),
        (L("Casi di carico calcolati", "Load cases calculated"), "%$NUM_CASI$%"),
        (L("Coefficiente di sicurezza del flusso S_E [-]", "Flow safety coefficient S_E [-]"), "%$SITE_SE[-][2]$%"),
        (L("Coefficiente di correzione della temperatura S_H [-]", "Temperature correction coefficient S_H [-]"),
         "%$SITE_SH[-][2]$%"),
    ])
    b.heading(L("Schema del sistema", "Layout of the system"))
    b.picture("%$FLUE_DRAWING$%")
    b.para(L("Vista frontale del sistema; i numeri indicano gli elementi descritti nelle sezioni seguenti (N.).",
             "Front view of the system; the numbers name the elements described in the sections below (No.)."),
           italic=True, size=16)


def element_fields(extra=()):
    return [
        (L("N. nello schema", "No. in the layout"), "%$REPORT_NUMBER$%"),
        (L("Elemento", "Element"), "%$NAME$%"),
        (L("Codice", "Code"), "%$CODE$%"),
    ] + list(extra)


DUCT_FIELDS = [
    (L("Parete / materiale", "Wall / material"), "%$WALL$% / %$MATERIAL$%"),
    (L("Piano", "Floor"), "%$CALC_iPiano$%"),
    (L("Diametro interno [mm]", "Inner diameter [mm]"), "%$DIAM_INT[mm][0]$%"),
    (L("Lunghezza [m]", "Length [m]"), "%$SVILUPPO[m][2]$%"),
    (L("Altezza [m]", "Height [m]"), "%$ALTEZZA[m][2]$%"),
    (L("Resistenza termica [m²K/W]", "Thermal resistance [m²K/W]"), "%$RT[m2K/W][3]$%"),
    (L("Rugosità interna [mm]", "Inner roughness [mm]"), "%$RUGOSITY_INT[mm_rough][1]$%"),
]


def case_table(b, prefix="", gas=True):
    """One row per load case: the element's results of case 1, 2, ..."""
    p = prefix
    cols = [(L("Caso", "Case"), 650, "c"),
            (L("Portata [g/s]", "Mass flow [g/s]"), 1100, "r"),
            (L("Velocità [m/s]", "Velocity [m/s]"), 1100, "r"),
            (L("Pressione all'ingresso [Pa]", "Pressure at the inlet [Pa]"), 1300, "r"),
            (L("Perdite di carico [Pa]", "Pressure losses [Pa]"), 1200, "r"),
            (L("Temperatura all'ingresso [°C]", "Temperature at the inlet [°C]"), 1300, "r"),
            (L("Temperatura all'uscita [°C]", "Temperature at the outlet [°C]"), 1300, "r")]
    cells = ["%$#$%", "%$" + p + "CALC_QMASS_C#[g/s][2]$%", "%$" + p + "CALC_VMED_C#[m/s][2]$%",
             "%$" + p + "REPORT_PS_C#[Pa][1]$%", "%$" + p + "CALC_DELTAP_C#[Pa][1]$%",
             "%$" + p + "CALC_TFIN_C#[°C][1]$%", "%$" + p + "CALC_TFOUT_C#[°C][1]$%"]
    if gas:
        cols += [(L("Parete interna all'uscita [°C]", "Inner wall at the outlet [°C]"), 1300, "r"),
                 (L("Rugiada [°C]", "Dew point [°C]"), 1000, "r")]
        cells += ["%$" + p + "CALC_TPUINT_C#[°C][1]$%", "%$" + p + "CALC_TR_C#[°C][1]$%"]
    b.table(cols, [cells], size=16)


def duct_section(title, coax=False):
    def build(b):
        b.heading(title)
        b.fields(element_fields(DUCT_FIELDS))
        if coax:
            b.fields([(L("Diametro interno del condotto esterno [mm]", "Inner diameter of the outer duct [mm]"),
                       "%$SEC_DIAM_INT[mm][0]$%")])
        b.subheading(L("Risultati per caso di carico", "Results per load case"))
        b.para(L("Pressioni: %$FLUE_PRESSURE_SIGN$%.", "Pressures: %$FLUE_PRESSURE_SIGN$%."), italic=True, size=16)
        case_table(b)
        if coax:
            b.subheading(L("Condotto esterno (aria comburente)", "Outer duct (combustion air)"))
            case_table(b, "SEC_", gas=False)
    return build


def flue_sets():
    sets = {"Fumi": False, "Zindo": True}
    for name, compact in sets.items():
        folder = DATA / "Relaz_Calc" / name
        write(folder, "PrjRef", ZINDO_TITLE if compact else FLUE_TITLE, lambda b, c=compact: flue_header(b, c))
        if compact:
            write_zindo(folder)
        else:
            write_flue(folder)


def write_flue(folder):
    write_fields(folder, "Pyrx_Building", FLUE_TITLE,
                 L("Edificio e condizioni dell'aria esterna", "Building and outside air"), [
        (L("Località", "Town"), "%$TOWN$%"),
        (L("Altitudine [m]", "Altitude [m]"), "%$SEA_LEVEL[m][0]$%"),
        (L("Temperatura dell'aria esterna [°C]", "Outside air temperature [°C]"), "%$AIR_TEMPERATURE[°C][1]$%"),
        (L("Temperatura esterna di progetto [°C]", "Design outside temperature [°C]"), "%$PROJ_TEMP[°C][1]$%"),
        (L("Pressione dell'aria di riferimento [Pa]", "Reference air pressure [Pa]"), "%$CALC_PRESSRIF[Pa][0]$%"),
        (L("Densità dell'aria esterna [kg/m³]", "Outside air density [kg/m³]"), "%$CALC_RO[kg/m3][3]$%"),
        (L("Superficie di ventilazione del locale [cm²]", "Ventilation opening of the room [cm²]"),
         "%$VENTILATION_AREA[cm2][0]$%"),
    ])

    write_fields(folder, "Fuel", FLUE_TITLE, L("Combustibile", "Fuel"), [
        (L("Combustibile", "Fuel"), "%$NAME$%"),
        (L("Descrizione", "Description"), "%$DESC$%"),
        (L("Stato", "State"), "%$STATO$%"),
    ])

    def boiler(b):
        b.heading(L("Generatori di calore", "Heat generators"))
        b.fields(element_fields([
            (L("Combustibile", "Fuel"), "%$FUEL$%"),
            (L("Tipologia", "Type"), "%$TIPOLOGY$%"),
            (L("Piano", "Floor"), "%$CALC_iPiano$%"),
        ]))
        b.table([(L("Dato dell'apparecchio", "Appliance data"), 5200, "l"),
                 (L("Potenza nominale", "Nominal output"), 2200, "r"),
                 (L("Potenza minima", "Lowest output"), 2200, "r")], [
            [L("Potenza [kW]", "Output [kW]"), "%$POWER_NOM[kW][1]$%", "%$POWER_MIN[kW][1]$%"],
            [L("Portata massica dei fumi [g/s]", "Flue-gas mass flow [g/s]"),
             "%$PORT_FUMI_MAX[g/s][2]$%", "%$PORT_FUMI_MIN[g/s][2]$%"],
            [L("Temperatura dei fumi [°C]", "Flue-gas temperature [°C]"),
             "%$TEMP_FUMI_MAX[°C][1]$%", "%$TEMP_FUMI_MIN[°C][1]$%"],
            [L("CO2 nei fumi secchi [%]", "CO2 in the dry flue gas [%]"), "%$CO2_MAX[%][1]$%", "%$CO2_MIN[%][1]$%"],
            [L("Prevalenza disponibile (pressione positiva) [Pa]", "Available head (positive pressure) [Pa]"),
             "%$PREVAL_MAX[Pa][1]$%", "%$PREVAL_MIN[Pa][1]$%"],
            [L("Tiraggio richiesto (pressione negativa) [Pa]", "Draught required (negative pressure) [Pa]"),
             "%$PRESS_MAX[Pa][1]$%", "%$PRESS_MIN[Pa][1]$%"],
        ], size=18)
    write(folder, "Boiler", FLUE_TITLE, boiler)

    write(folder, "ConnPipe", FLUE_TITLE, duct_section(L("Canale da fumo", "Connecting flue pipe")))
    write(folder, "Chimney", FLUE_TITLE, duct_section(L("Camino", "Chimney")))
    write(folder, "ChimneyTerm", FLUE_TITLE,
          duct_section(L("Camino (modulo terminale)", "Chimney (top section)")))
    write(folder, "ChimneyCoax", FLUE_TITLE, duct_section(L("Camino coassiale", "Concentric chimney"), coax=True))
    write(folder, "ChimneyTermCoax", FLUE_TITLE,
          duct_section(L("Camino coassiale (modulo terminale)", "Concentric chimney (top section)"), coax=True))
    write(folder, "Collector", FLUE_TITLE, duct_section(L("Collettore", "Collector")))

    write_fields(folder, "Base", FLUE_TITLE, L("Base del camino", "Chimney base"), element_fields([
        (L("Altezza della base [m]", "Height of the base [m]"), "%$ALTEZZA_BASE[m][2]$%"),
        (L("Diametro interno [mm]", "Inner diameter [mm]"), "%$DIAM_INT[mm][0]$%"),
        (L("Coefficiente di perdita [-]", "Loss coefficient [-]"), "%$COEFF[-][2]$%"),
    ]))

    write_fields(folder, "Terminal", FLUE_TITLE, L("Terminale", "Terminal"), element_fields([
        (L("Diametro interno [mm]", "Inner diameter [mm]"), "%$DIAM_INT[mm][0]$%"),
        (L("Coefficiente di perdita [-]", "Loss coefficient [-]"), "%$COEFF[-][2]$%"),
    ]))

    write_fields(folder, "Flex", FLUE_TITLE, L("Tubazioni flessibili", "Flexible pipes"),
                 element_fields([(L("Lunghezza [m]", "Length [m]"), "%$LENGTH[m][2]$%")]))

    write(folder, "ResultCalc", FLUE_TITLE, flue_results)


def flue_results(b, compact=False):
    b.heading(L("Verifiche e risultati del calcolo", "Checks and results of the calculation"), page=not compact)
    b.fields([
        (L("Verifica globale del sistema", "Verdict on the whole system"), "%$FLUE_GLOBAL_VERDICT$%"),
        (L("Funzionamento", "Operation"), "%$FLUE_PRESSURE_MODE$%"),
        (L("Verifica della pressione", "Pressure check"), "%$TRANSLATE_GLOBAL_VERPRESS$%"),
        (L("Verifica della velocità", "Velocity check"), "%$TRANSLATE_GLOBAL_VERVELOC$%"),
        (L("Verifica della temperatura", "Temperature check"), "%$TRANSLATE_GLOBAL_VERTEMP$%"),
    ])
    b.heading(L("Bilancio delle pressioni", "Pressure balance"))
    b.para("%$FLUE_BALANCE_RULE$%", size=18)
    b.para(L("Pressioni: %$FLUE_PRESSURE_SIGN$%.", "Pressures: %$FLUE_PRESSURE_SIGN$%."), italic=True, size=16)
    b.table([(L("Caso", "Case"), 650, "c"), (L("Gen.", "App."), 600, "c"),
             (L("Tiraggio PH [Pa]", "Draught PH [Pa]"), 1000, "r"),
             (L("Resistenza del camino PR [Pa]", "Chimney resistance PR [Pa]"), 1100, "r"),
             (L("Pressione all'ingresso del camino [Pa]", "Pressure at the chimney inlet [Pa]"), 1200, "r"),
             (L("Resistenza del canale da fumo PFV [Pa]", "Connecting pipe resistance PFV [Pa]"), 1100, "r"),
             (L("Resistenza dell'aria comburente PB [Pa]", "Combustion air resistance PB [Pa]"), 1100, "r"),
             (L("Depressione del locale PL [Pa]", "Room under-pressure PL [Pa]"), 1000, "r"),
             (L("Apparecchio PW [Pa]", "Appliance PW [Pa]"), 1000, "r"),
             (L("Limite [Pa]", "Limit [Pa]"), 1000, "r")],
            [["%$BAL_CASE_#$%", "%$BAL_GEN_#$%", "%$BAL_PH_#$%", "%$BAL_PR_#$%", "%$BAL_PZ_#$%", "%$BAL_PFV_#$%",
              "%$BAL_PB_#$%", "%$BAL_PL_#$%", "%$BAL_PW_#$%", "%$BAL_LIMIT_#$%"]], size=16)
    b.para(L("PH: tiraggio teorico del camino; PR: resistenza del camino (attrito, raccordi, terminale); "
             "PW: prevalenza disponibile o tiraggio richiesto dall'apparecchio. Il vento non è considerato dal calcolo.",
             "PH: theoretical draught of the chimney; PR: chimney resistance (friction, fittings, terminal); "
             "PW: available head or draught required by the appliance. The calculation does not consider wind."),
           italic=True, size=16)
    b.heading(L("Verifiche per caso di carico e generatore", "Checks per load case and appliance"))
    if not compact:
        b.table([(L("Verifica", "Check"), 2100, "l"), (L("Descrizione", "Description"), 7500, "l")],
                [["%$CHECKDESC_NAME_#$%", "%$CHECKDESC_TEXT_#$%"]], size=16)
    b.para(L("Limite: valore richiesto dalla norma o ammesso dal prodotto; Margine: distanza dal limite "
             "(negativa se la verifica non è soddisfatta).",
             "Limit: the value the standard requires or the product allows; Margin: the distance to the limit "
             "(negative when the check fails)."), italic=True, size=16)
    b.table([(L("Verifica", "Check"), 2000, "l"), (L("Caso", "Case"), 650, "c"), (L("Gen.", "App."), 600, "c"),
             (L("Carico", "Load"), 1900, "l"), (L("Limite", "Limit"), 1300, "r"),
             (L("Calcolato", "Calculated"), 1000, "r"), (L("Margine", "Margin"), 1000, "r"),
             (L("Esito", "Verdict"), 1300, "l")],
            [["%$CHECK_NAME_#$%", "%$CHECK_CASE_#$%", "%$CHECK_GEN_#$%", "%$CHECK_LOAD_#$%", "%$CHECK_LIMIT_#$%",
              "%$CHECK_VALUE_#$%", "%$CHECK_MARGIN_#$%", "%$CHECK_VERDICT_#$%"]], size=16)
    b.heading(L("Errori e avvisi del calcolo", "Errors and warnings of the calculation"))
    b.para("%$FLUE_MESSAGES$%")


def zindo_item_table(b, name_width, code_width, extra):
    """One row of an element: its number in the drawing, name and code, then the columns of extra,
    given as (column, cell) pairs."""
    b.table([(L("N.", "No."), 500, "c"), (L("Elemento", "Element"), name_width, "l"),
             (L("Codice", "Code"), code_width, "l")] + [column for column, _ in extra],
            [["%$REPORT_NUMBER$%", "%$NAME$%", "%$CODE$%"] + [cell for _, cell in extra]], size=16)


def zindo_element(title, coax=False):
    """One table per element: its data in the first row, then one row per load case."""
    def build(b):
        b.subheading(title)
        zindo_item_table(b, 3000, 1500, [
            ((L("Diametro [mm]", "Diameter [mm]"), 1000, "r"), "%$DIAM_INT[mm][0]$%"),
            ((L("Lunghezza [m]", "Length [m]"), 1000, "r"), "%$SVILUPPO[m][2]$%"),
            ((L("Altezza [m]", "Height [m]"), 1000, "r"), "%$ALTEZZA[m][2]$%"),
            ((L("Piano", "Floor"), 800, "c"), "%$CALC_iPiano$%")])
        b.table([(L("Caso", "Case"), 600, "c"), (L("Portata [g/s]", "Mass flow [g/s]"), 1300, "r"),
                 (L("Velocità [m/s]", "Velocity [m/s]"), 1300, "r"),
                 (L("Pressione all'ingresso [Pa]", "Pressure at the inlet [Pa]"), 1500, "r"),
                 (L("T uscita [°C]", "Outlet temperature [°C]"), 1500, "r"),
                 (L("T parete interna [°C]", "Inner wall temperature [°C]"), 1500, "r"),
                 (L("T rugiada [°C]", "Dew point [°C]"), 1300, "r")],
                [["%$#$%", "%$CALC_QMASS_C#[g/s][2]$%", "%$CALC_VMED_C#[m/s][2]$%", "%$REPORT_PS_C#[Pa][1]$%",
                  "%$CALC_TFOUT_C#[°C][1]$%", "%$CALC_TPUINT_C#[°C][1]$%", "%$CALC_TR_C#[°C][1]$%"]], size=16)
        if coax:
            b.table([(L("Caso", "Case"), 600, "c"),
                     (L("Aria comburente: velocità [m/s]", "Combustion air: velocity [m/s]"), 2200, "r"),
                     (L("Pressione [Pa]", "Pressure [Pa]"), 2000, "r"),
                     (L("Temperatura all'uscita [°C]", "Outlet temperature [°C]"), 2200, "r")],
                    [["%$#$%", "%$SEC_CALC_VMED_C#[m/s][2]$%", "%$SEC_REPORT_PS_C#[Pa][1]$%",
                      "%$SEC_CALC_TFOUT_C#[°C][1]$%"]], size=16)
    return build


def write_zindo(folder):
    """The Zindo layout: a short technical report, every element in one table with its load cases,
    the site, fuel and appliances as brief data blocks."""
    def building(b):
        b.heading(L("Sito e aria esterna", "Site and outside air"))
        b.table([(L("Località", "Town"), 2600, "l"), (L("Altitudine [m]", "Altitude [m]"), 1300, "r"),
                 (L("Aria esterna [°C]", "Outside air [°C]"), 1400, "r"),
                 (L("Progetto [°C]", "Design [°C]"), 1400, "r"),
                 (L("Pressione [Pa]", "Pressure [Pa]"), 1400, "r"),
                 (L("Densità [kg/m³]", "Density [kg/m³]"), 1400, "r")],
                [["%$TOWN$%", "%$SEA_LEVEL[m][0]$%", "%$AIR_TEMPERATURE[°C][1]$%", "%$PROJ_TEMP[°C][1]$%",
                  "%$CALC_PRESSRIF[Pa][0]$%", "%$CALC_RO[kg/m3][3]$%"]], size=16)
    write(folder, "Pyrx_Building", ZINDO_TITLE, building)

    def fuel(b):
        b.heading(L("Combustibile", "Fuel"))
        b.table([(L("Combustibile", "Fuel"), 2500, "l"), (L("Descrizione", "Description"), 5000, "l"),
                 (L("Stato", "State"), 2000, "l")], [["%$NAME$%", "%$DESC$%", "%$STATO$%"]], size=16)
    write(folder, "Fuel", ZINDO_TITLE, fuel)

    def boiler(b):
        b.heading(L("Apparecchi", "Appliances"))
        b.table([(L("N.", "No."), 500, "c"), (L("Apparecchio", "Appliance"), 2400, "l"),
                 (L("Tipologia", "Type"), 2600, "l"), (L("Potenza [kW]", "Output [kW]"), 1300, "r"),
                 (L("Portata fumi [g/s]", "Flue gas [g/s]"), 1300, "r"),
                 (L("T fumi [°C]", "Flue gas temperature [°C]"), 1300, "r")],
                [["%$REPORT_NUMBER$%", "%$NAME$%", "%$TIPOLOGY$%", "%$POWER_NOM[kW][1]$%", "%$PORT_FUMI_MAX[g/s][2]$%",
                  "%$TEMP_FUMI_MAX[°C][1]$%"]], size=16)
    write(folder, "Boiler", ZINDO_TITLE, boiler)

    write(folder, "ConnPipe", ZINDO_TITLE, zindo_element(L("Canale da fumo", "Connecting flue pipe")))
    write(folder, "Chimney", ZINDO_TITLE, zindo_element(L("Camino", "Chimney")))
    write(folder, "ChimneyTerm", ZINDO_TITLE, zindo_element(L("Camino (modulo terminale)", "Chimney (top section)")))
    write(folder, "ChimneyCoax", ZINDO_TITLE, zindo_element(L("Camino coassiale", "Concentric chimney"), True))
    write(folder, "ChimneyTermCoax", ZINDO_TITLE,
          zindo_element(L("Camino coassiale (modulo terminale)", "Concentric chimney (top section)"), True))
    write(folder, "Collector", ZINDO_TITLE, zindo_element(L("Collettore", "Collector")))

    for name, title, name_width, code_width, extra in (
            ("Base", L("Base del camino", "Chimney base"), 3500, 1700, [
                ((L("Altezza [m]", "Height [m]"), 1200, "r"), "%$ALTEZZA_BASE[m][2]$%"),
                ((L("Diametro [mm]", "Diameter [mm]"), 1200, "r"), "%$DIAM_INT[mm][0]$%"),
                ((L("Coeff. di perdita [-]", "Loss coefficient [-]"), 1400, "r"), "%$COEFF[-][2]$%")]),
            ("Terminal", L("Terminale", "Terminal"), 4000, 2000, [
                ((L("Diametro [mm]", "Diameter [mm]"), 1300, "r"), "%$DIAM_INT[mm][0]$%"),
                ((L("Coeff. di perdita [-]", "Loss coefficient [-]"), 1500, "r"), "%$COEFF[-][2]$%")]),
            ("Flex", L("Tubazioni flessibili", "Flexible pipes"), 4500, 2500, [
                ((L("Lunghezza [m]", "Length [m]"), 1500, "r"), "%$LENGTH[m][2]$%")])):
        def item(b, title=title, name_width=name_width, code_width=code_width, extra=extra):
            b.subheading(title)
            zindo_item_table(b, name_width, code_width, extra)
        write(folder, name, ZINDO_TITLE, item)

    write(folder, "ResultCalc", ZINDO_TITLE, lambda b: flue_results(b, True))



# ---------------------------------------------------------------------------------------------
# Solar thermal plant report
# ---------------------------------------------------------------------------------------------

SOLAR_TITLE = L("Relazione di calcolo impianto solare termico", "Solar thermal plant calculation report")


def verdict_section(b):
    """The verdict of the case and its reasons, as the results window and the unattended run's
    table give them."""
    b.heading(L("Verifica", "Check"))
    b.fields([(L("Esito", "Verdict"), "%$CALC_VERDICT$%")])
    b.subheading(L("Errori", "Errors"))
    b.para("%$CALC_ERROR_TABLE$%")
    b.subheading(L("Avvisi", "Warnings"))
    b.para("%$CALC_WARNING_TABLE$%")


def solar_set():
    folder = DATA / "Relaz_Calc" / "Solare"

    def head(b):
        project_head(b, L("Relazione di calcolo dell'impianto solare termico",
                          "Calculation report of the solar thermal plant"), [
            (L("Località", "Town"), "%$SITE_TOWN$%"),
            (L("Metodo di calcolo", "Calculation method"), "%$SOLAR_METHOD$%"),
        ])
        b.heading(L("Schema dell'impianto", "Layout of the plant"))
        b.picture("%$SOLAR_SCHEMA$%")
    write(folder, "PrjRef", SOLAR_TITLE, head)

    write_fields(folder, "Building", SOLAR_TITLE, L("Edificio e clima", "Building and climate"), [
        (L("Edificio", "Building"), "%$NAME$%"),
        (L("Località", "Town"), "%$town$%"),
        (L("Latitudine [°]", "Latitude [°]"), "%$latitude$%"),
        (L("Altitudine [m]", "Altitude [m]"), "%$sea_level[m][0]$%"),
        (L("Zona climatica", "Climate zone"), "%$ca$%"),
        (L("Gradi giorno", "Degree days"), "%$gradi_g[][0]$%"),
        (L("Temperatura media annua [°C]", "Mean yearly temperature [°C]"), "%$air_temperature[°C][1]$%"),
        (L("Temperatura esterna di progetto [°C]", "Design outside temperature [°C]"), "%$proj_temp[°C][1]$%"),
        (L("Irradiazione annua sul piano dei collettori [kWh/m²]",
           "Yearly irradiation on the collector plane [kWh/m²]"), "%$SOLAR_IRRADIATION_Y[kWh/m2][0]$%"),
    ])

    write_fields(folder, "SolarColl", SOLAR_TITLE, L("Campo collettori", "Collector field"),
                 item_fields(L("Collettore", "Collector"), [
        (L("Numero di collettori", "Number of collectors"), "%$numColl1$%"),
        (L("Area assorbitore del collettore [m²]", "Absorber area of a collector [m²]"), "%$AREA_ABSOR[m2][2]$%"),
        (L("Area assorbitore del campo [m²]", "Absorber area of the field [m²]"), "%$plAc[m2][2]$%"),
        (L("Inclinazione [°]", "Tilt [°]"), "%$inclinazColl1$%"),
        (L("Azimut [°] (0 = sud)", "Azimuth [°] (0 = south)"), "%$supAngAzim1$%"),
        (L("Rendimento ottico [%]", "Optical efficiency [%]"), "%$COLL_EFF_0[%][1]$%"),
        (L("Coefficiente di dispersione a1 [W/(m²K)]", "Loss coefficient a1 [W/(m²K)]"), "%$COEFF_A1$%"),
        (L("Coefficiente di dispersione a2 [W/(m²K²)]", "Loss coefficient a2 [W/(m²K²)]"), "%$COEFF_A2$%"),
    ]))

    write_fields(folder, "Tank_1c", SOLAR_TITLE, L("Accumulo", "Storage"),
                 item_fields(L("Bollitore", "Storage tank"), [
        (L("Volume [l]", "Volume [l]"), "%$VOL_TANK[l][0]$%"),
        (L("Superficie dello scambiatore [m²]", "Heat exchanger surface [m²]"), "%$EXC_AREAA$%"),
        (L("Temperatura massima [°C]", "Highest temperature [°C]"), "%$TMAX[°C][0]$%"),
    ]))

    write_fields(folder, "Flex", SOLAR_TITLE,
                 L("Tubazioni del circuito solare", "Pipes of the solar circuit"),
                 item_fields(L("Tubazione", "Pipe"), [
        (L("Lunghezza [m]", "Length [m]"), "%$TOT_LENGHT[m][1]$%"),
        (L("Diametro interno [mm]", "Inner diameter [mm]"), "%$INT_DIAMETER[mm][0]$%"),
        (L("Curve", "Bends"), "%$NELBOW$%"),
    ]))

    write_fields(folder, "Acs", SOLAR_TITLE, L("Utenza acqua calda sanitaria", "Hot-water load"), [
        (L("Utenza", "Load"), "%$NAME$%"),
        (L("Metodo di stima", "Estimate"), "%$METHOD_ACS$%"),
        (L("Consumo annuo [l]", "Yearly use [l]"), "%$annuale[][0]$%"),
        (L("Temperatura dell'acqua calda [°C]", "Hot-water temperature [°C]"), "%$tempACS[°C][1]$%"),
        (L("Temperatura dell'acqua fredda [°C]", "Cold-water temperature [°C]"), "%$tempAfredda[°C][1]$%"),
    ])

    write_fields(folder, "Liquid", SOLAR_TITLE, L("Fluido termovettore", "Heat transfer fluid"), [
        (L("Fluido", "Fluid"), "%$NAME$%"),
        (L("Temperatura di congelamento [°C]", "Freezing temperature [°C]"), "%$T_FREEZ_CALC[°C][1]$%"),
        (L("Pressione di riempimento [bar]", "Filling pressure [bar]"), "%$P_INITIAL[bar][2]$%"),
        (L("Volume del vaso di espansione [l]", "Expansion vessel volume [l]"), "%$VOL_EXPPOT[l][1]$%"),
    ])

    write_fields(folder, "Circ_Unit", SOLAR_TITLE, L("Gruppo di circolazione", "Pump group"),
                 item_fields(L("Gruppo", "Pump group"), [
        (L("Portata del circuito [kg/s]", "Circuit mass flow [kg/s]"), "%$mArr[][3]$%"),
        (L("Perdita di carico del circuito [Pa]", "Pressure loss of the circuit [Pa]"), "%$dPArrTOT[][0]$%"),
    ]))

    for use, title, demand, solar, fraction in (
            ("ACS", L("Acqua calda sanitaria", "Hot water"), "QacsY", "QSacsMxY", "FacsY"),
            ("RIS", L("Riscaldamento", "Space heating"), "QrisY", "QSrisMxY", "FrisY"),
            ("PSC", L("Piscina", "Pool"), "QpscY", "QSpscMxY", "FpscY")):
        def section(b, use=use, title=title, demand=demand, solar=solar, fraction=fraction):
            b.heading(title)
            # The target the plant was designed for beside the renewable share it reached: the
            # verdict compares the two.
            targets = [
                (L("Obiettivo di quota rinnovabile [%]", "Renewable share aimed at [%]"), "%$SOLAR_TARGET_" + use + "$%"),
                (L("Quota rinnovabile raggiunta [%]", "Renewable share reached [%]"), "%$SOLAR_SHARE_" + use + "$%"),
            ]
            if use == "RIS":
                targets += [
                    (L("Obiettivo di quota rinnovabile complessiva [%]", "Overall renewable share aimed at [%]"),
                     "%$SOLAR_TARGET_TOT$%"),
                    (L("Quota rinnovabile complessiva raggiunta [%]", "Overall renewable share reached [%]"),
                     "%$SOLAR_SHARE_TOT$%"),
                ]
            b.fields([
                (L("Fabbisogno annuo [kWh]", "Yearly demand [kWh]"), "%$" + demand + "[kWh][0]$%"),
                (L("Apporto solare annuo [kWh]", "Yearly solar yield [kWh]"), "%$" + solar + "[kWh][0]$%"),
                (L("Copertura solare [%]", "Solar fraction [%]"), "%$" + fraction + "[%][1]$%"),
            ] + targets)
            b.subheading(L("Copertura solare mensile", "Monthly solar fraction"))
            b.picture("%$GRAPH_b" + use + "$%")
            b.subheading(L("Fabbisogno e apporto solare mensili", "Monthly demand and solar yield"))
            b.picture("%$GRAPH_a" + use + "$%")
        write(folder, "ResultCalc_" + use, SOLAR_TITLE, section)

    def results(b):
        b.heading(L("Risultati del calcolo", "Results of the calculation"))
        b.fields([
            (L("Fabbisogno termico annuo [kWh]", "Yearly heat demand [kWh]"), "%$SOLAR_DEMAND_Y[kWh][0]$%"),
            (L("Energia solare utile annua [kWh]", "Useful solar energy per year [kWh]"), "%$SOLAR_YIELD_Y[kWh][0]$%"),
            (L("Fabbisogno integrativo annuo [kWh]", "Yearly back-up heat [kWh]"), "%$SOLAR_BACKUP_Y[kWh][0]$%"),
            (L("Energia solare eccedente non utilizzata [kWh]", "Surplus solar energy not used [kWh]"),
             "%$SOLAR_SURPLUS_Y[kWh][0]$%"),
            (L("Copertura solare complessiva [%]", "Overall solar fraction [%]"), "%$SOLAR_COVERAGE_Y[%][1]$%"),
            (L("Superficie dei collettori [m²]", "Collector area [m²]"), "%$SOLAR_AREA[m2][2]$%"),
        ])
        b.para(L("Fabbisogno integrativo = fabbisogno termico - energia solare utile.",
                 "Back-up heat = heat demand - useful solar energy."), italic=True, size=16)
        b.subheading(L("Bilancio energetico totale mensile", "Monthly total energy balance"))
        b.picture("%$GRAPH_aTOT$%")
        b.picture("%$IMAGE_CONFIGURATION$%")
        verdict_section(b)
    write(folder, "ResultCalc", SOLAR_TITLE, results)


# ---------------------------------------------------------------------------------------------
# Simulation and equation plant report
# ---------------------------------------------------------------------------------------------

SIM_TITLE = L("Relazione di calcolo impianto", "Plant calculation report")


def simulation_set():
    folder = DATA / "Relaz_Calc" / "Simulazione"

    def head(b):
        project_head(b, L("Relazione di calcolo dell'impianto", "Calculation report of the plant"))
    write(folder, "PrjRef", SIM_TITLE, head)

    def equation(b):
        b.heading(L("Bilancio energetico annuo", "Yearly energy balance"))
        b.fields([
            (L("Fabbisogno per riscaldamento [kWh]", "Space heating demand [kWh]"), "%$EQ_HEATING[][0]$%"),
            (L("Fabbisogno per raffrescamento [kWh]", "Cooling demand [kWh]"), "%$EQ_COOLING[][0]$%"),
            (L("Fabbisogno per acqua calda sanitaria [kWh]", "Hot-water demand [kWh]"), "%$EQ_HOTWATER[][0]$%"),
            (L("Fabbisogno totale [kWh]", "Total demand [kWh]"), "%$EQ_DEMAND[][0]$%"),
            (L("Energia fornita dal solare [kWh]", "Energy from the solar plant [kWh]"), "%$EQ_SOLAR[][0]$%"),
            (L("Energia fornita dalla pompa di calore [kWh]", "Energy from the heat pump [kWh]"), "%$EQ_HEATPUMP[][0]$%"),
            (L("Energia fornita dalla caldaia [kWh]", "Energy from the boiler [kWh]"), "%$EQ_BOILER[][0]$%"),
            (L("Energia elettrica della pompa di calore [kWh]", "Electricity of the heat pump [kWh]"),
             "%$EQ_ELECTRIC[][0]$%"),
            (L("COP medio della pompa di calore [-]", "Mean COP of the heat pump [-]"), "%$EQ_COP[][2]$%"),
            (L("Energia da fonti rinnovabili [kWh]", "Energy from renewable sources [kWh]"), "%$EQ_RENEWABLE[][0]$%"),
            (L("Quota da fonti rinnovabili [%]", "Renewable share [%]"), "%$EQ_SHARE[%][1]$%"),
        ])
        b.heading(L("Bilancio energetico mensile [kWh]", "Monthly energy balance [kWh]"))
        columns = [(L("Mese", "Month"), 700, "l"), (L("Riscald.", "Heating"), 950, "r"),
                   (L("Raffresc.", "Cooling"), 950, "r"), (L("ACS", "Hot water"), 950, "r"),
                   (L("Totale", "Total"), 850, "r"), (L("Solare", "Solar"), 850, "r"),
                   (L("Pompa di calore", "Heat pump"), 1000, "r"), (L("Caldaia", "Boiler"), 850, "r"),
                   (L("Rinnovabile", "Renewable"), 1200, "r"), (L("Quota rinn. [%]", "Renewable [%]"), 1100, "r")]
        keys = ["HEATING", "COOLING", "HOTWATER", "DEMAND", "SOLAR", "HEATPUMP", "BOILER", "RENEWABLE"]
        monthly = ["%$EQ_MONTH_#$%"] + ["%$EQ_" + k + "_#[][0]$%" for k in keys] + ["%$EQ_SHARE_#[%][1]$%"]
        yearly = [L("Anno", "Year")] + ["%$EQ_" + k + "[][0]$%" for k in keys] + ["%$EQ_SHARE[%][1]$%"]
        b.table(columns, [monthly, yearly], size=16)
        b.subheading(L("Fabbisogno e fonti mese per mese", "Demand and sources month by month"))
        b.picture("%$GRAPH_EQ$%")
        # The collector loop's fluid in the climate of the building's town, as the verdict judges
        # it: its glycol share and its freezing point against the town's design temperature.
        b.heading(L("Fluido del circuito solare", "Fluid of the solar loop"))
        b.fields([
            (L("Fluido", "Fluid"), "%$EQ_FLUID$%"),
            (L("Quota di glicole [%]", "Glycol share [%]"), "%$EQ_GLYCOL$%"),
            (L("Temperatura di congelamento [°C]", "Freezing temperature [°C]"), "%$EQ_FREEZING$%"),
            (L("Temperatura esterna di progetto [°C]", "Design outside temperature [°C]"), "%$EQ_DESIGN_TEMP$%"),
        ])
        b.raw("%$EQ_PARTS$%")
        verdict_section(b)
    write(folder, "ResultCalc_Equation", SIM_TITLE, equation)

    def simulation(b):
        b.heading(L("Risultati della simulazione", "Results of the simulation"))
        b.raw("\\pard\\plain\\sa120\\f0\\fs20 %s\\par " % b.t(L(
            "Periodo simulato: da %$SIM_PERIOD_START$% s a %$SIM_PERIOD_STOP$% s (%$SIM_PERIOD_HOURS$% h), "
            "con un passo di calcolo di %$SIM_PERIOD_STEP$% s.",
            "Simulated period: from %$SIM_PERIOD_START$% s to %$SIM_PERIOD_STOP$% s (%$SIM_PERIOD_HOURS$% h), "
            "with a calculation step of %$SIM_PERIOD_STEP$% s.")))
        b.table([(L("Risultato", "Result"), 3000, "l"), (L("Unità", "Unit"), 1000, "c"),
                 (L("Valore finale", "Final value"), 1600, "r"), (L("Verifica", "Check"), 4000, "l")],
                [["%$SIM_NAME_#$%", "%$SIM_UNIT_#$%", "%$SIM_VALUE_#$%", "%$SIM_CHECK_#$%"]])
        b.para(L("Valore finale: il valore del risultato alla fine del periodo simulato; la verifica lo confronta "
                 "con i limiti di errore e di avviso del risultato.",
                 "Final value: the result's value at the end of the simulated period; the check compares it with "
                 "the result's error and warning limits."), italic=True, size=16)
        verdict_section(b)
    write(folder, "ResultCalc", SIM_TITLE, simulation)



# ---------------------------------------------------------------------------------------------
# Offers: the Italian templates are kept as they are written; their English copies are made from
# them phrase by phrase (a phrase missing from the set stops the script).
# ---------------------------------------------------------------------------------------------

OFFER_PHRASES = {
    "Offerta": [
        ("{\\title Offerta impianto solare}", "{\\title Solar plant offer}"),
        ("Offerta n. ", "Offer no. "),
        ("Data del progetto: ", "Project date: "),
        ("Data di emissione: ", "Date of issue: "),
        ("\\b Spett.le\\b0 ", "\\b To\\b0 "),
        ("\\b Impianto solare\\b0", "\\b Solar plant\\b0"),
        ("\\b Generatori di calore\\b0", "\\b Heat generators\\b0"),
        ("\\b Articoli non presenti nel listino\\b0", "\\b Items not in the price list\\b0"),
        ("\\b Codice\\b0", "\\b Code\\b0"),
        ("\\b Descrizione\\b0", "\\b Description\\b0"),
        ("\\b U.m.\\b0", "\\b Unit\\b0"),
        ("\\b Q.t\\'e0\\b0", "\\b Qty\\b0"),
        ("\\b Prezzo \\'80\\b0", "\\b Price \\'80\\b0"),
        ("\\b Totale \\'80\\b0", "\\b Amount \\'80\\b0"),
        ("Totale generatori: ", "Total heat generators: "),
        ("Totale impianto solare: ", "Total solar plant: "),
        ("Totale di listino: ", "List total: "),
        ("Trasporto: ", "Transport: "),
        ("Imponibile: ", "Taxable amount: "),
        ("IVA: ", "VAT: "),
        ("Totale offerta: ", "Offer total: "),
        ("Note: ", "Notes: "),
    ],
}

# The three offer layouts of the quote window share their words; each has its own title.
LAYOUT_PHRASES = [
    ("Offerta %$CODPRO$%", "Offer %$CODPRO$%"),
    ("Data del progetto: ", "Project date: "),
    ("Data di emissione: ", "Date of issue: "),
    ("\\b Cliente\\b0", "\\b Client\\b0"),
    ("\\b Progettista\\b0", "\\b Designer\\b0"),
    ("\\b Installatore\\b0", "\\b Installer\\b0"),
    ("\\b Codice\\b0", "\\b Code\\b0"),
    ("\\b Descrizione\\b0", "\\b Description\\b0"),
    ("\\b Q.t\\'e0\\b0", "\\b Qty\\b0"),
    ("\\b Prezzo \\'80\\b0", "\\b Price \\'80\\b0"),
    ("\\b Totale \\'80\\b0", "\\b Amount \\'80\\b0"),
    ("Totale offerta (IVA esclusa) [\\'80]", "Offer total (VAT excluded) [\\'80]"),
    ("Condizioni: prezzi IVA esclusa; validit\\'e0 dell\\rquote offerta 30 giorni; trasporto e posa non "
     "compresi salvo diversa indicazione.",
     "Terms: prices without VAT; the offer is valid for 30 days; transport and installation are not "
     "included unless stated otherwise."),
    ("Note: ", "Notes: "),
    ("Schema 2D - ", "2-D layout - "),
    ("\\b Elementi del disegno\\b0", "\\b Elements of the drawing\\b0"),
    ("\\b N.\\b0", "\\b No.\\b0"),
    ("\\b Elemento\\b0", "\\b Element\\b0"),
    ("\\b Accessori\\b0", "\\b Accessories\\b0"),
    ("\\b Accessorio\\b0", "\\b Accessory\\b0"),
]
OFFER_PHRASES["Relaz_Offer/Offer"] = [("{\\title Offerta}", "{\\title Offer}")] + LAYOUT_PHRASES
OFFER_PHRASES["Relaz_Offer/OfferDX"] = [
    ("{\\title Offerta (intestazione a destra)}", "{\\title Offer (heading on the right)}")] + LAYOUT_PHRASES
OFFER_PHRASES["Relaz_Offer/OfferSX"] = [
    ("{\\title Offerta (intestazione a sinistra)}", "{\\title Offer (heading on the left)}")] + LAYOUT_PHRASES


def offer_sets():
    for name, phrases in OFFER_PHRASES.items():
        folder = DATA / name
        used = set()
        for template in sorted(folder.glob("*.rtf")):
            text = template.read_bytes().decode("cp1252")
            text = text.replace("\\deflang1040", "\\deflang2057")
            for ita, eng in phrases:
                if ita in text:
                    used.add(ita)
                    text = text.replace(ita, eng)
            target = folder / "eng" / template.name
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_bytes(text.encode("cp1252"))
        missing = [ita for ita, _ in phrases if ita not in used]
        if missing:
            sys.exit("%s: phrases not found: %s" % (name, missing))


def main():
    flue_sets()
    solar_set()
    simulation_set()
    offer_sets()
    return 0


if __name__ == "__main__":
    sys.exit(main())
