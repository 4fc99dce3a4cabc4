// The simulation engine's model evaluation.

#include "SimModel.h"

#include "../common/ExchangeFile.h"

#include <muParser.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>

namespace toveng
{

std::vector<double> TimeGrid::Times() const
{
    std::vector<double> times;
    if (!(stop > start) || !(step > 0)) {
        times.push_back(start);
        return times;
    }
    const double count = std::floor((stop - start) / step + 1e-6);
    for (long i = 0; i <= static_cast<long>(count); ++i)
        times.push_back(start + static_cast<double>(i) * step);
    return times;
}

bool Evaluate(const Model& model, const std::vector<double>& times, std::vector<std::vector<double>>& series,
              std::string& error, Formula* failed)
{
    // The formula a failure names, for the caller that says which one stopped the run.
    const auto failedAt = [failed](const Formula& f) {
        if (failed)
            *failed = f;
        return false;
    };
    // Every variable has a fixed address for the parsers; each formula sees only the variables
    // defined before it (and the time).
    std::deque<double> storage;
    std::map<std::string, double*> defined;
    double time = 0;
    std::vector<std::unique_ptr<mu::Parser>> parsers;
    std::vector<double*> targets;
    for (const Formula& f : model.formulas) {
        if (!engines::IsVariableName(f.name)) {
            error = f.where + " \"" + f.name + "\" is not a valid name";
            return failedAt(f);
        }
        auto parser = std::make_unique<mu::Parser>();
        engines::DefineLinear(*parser);
        try {
            parser->DefineVar("time", &time);
            parser->DefineVar("t", &time);
            for (const auto& [name, address] : defined)
                parser->DefineVar(name, address);
            for (const auto& [local, full] : f.locals) {
                const auto found = defined.find(full);
                if (engines::IsVariableName(local) && found != defined.end())
                    parser->DefineVar(local, found->second);
            }
            if (f.expr.empty()) {
                error = f.where + " " + f.name + " has no expression";
                return failedAt(f);
            }
            parser->SetExpr(f.expr);
        } catch (const mu::ParserError& e) {
            error = f.where + " " + f.name + " (" + f.expr + "): " + e.GetMsg();
            return failedAt(f);
        }
        storage.push_back(0);
        defined[f.name] = &storage.back();
        targets.push_back(&storage.back());
        parsers.push_back(std::move(parser));
    }

    series.assign(model.postEvals.size() + model.itemOutputs.size(), {});
    for (double t : times) {
        time = t;
        for (size_t k = 0; k < parsers.size(); ++k) {
            const Formula& f = model.formulas[k];
            try {
                const double value = parsers[k]->Eval();
                if (!std::isfinite(value)) {
                    error = f.where + " " + f.name + " (" + f.expr + ") is not a finite number at time " +
                            std::to_string(t);
                    return failedAt(f);
                }
                *targets[k] = value;
            } catch (const mu::ParserError& e) {
                error = f.where + " " + f.name + " (" + f.expr + "): " + e.GetMsg();
                return failedAt(f);
            }
        }
        size_t s = 0;
        for (const std::string& name : model.postEvals)
            series[s++].push_back(*defined.at(name));
        for (const ItemOutput& out : model.itemOutputs) {
            const auto found = defined.find(out.variable);
            if (found == defined.end()) {
                error = "output " + out.result + " is asked for but no parameter " + out.variable + " gives it";
                return false;
            }
            series[s++].push_back(*found->second);
        }
    }
    return true;
}

namespace
{

double number(const std::string& text, double fallback)
{
    if (text.empty())
        return fallback;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end == text.c_str() ? fallback : value;
}

// The names of a list text ("T","Q") without quotes or blanks.
std::vector<std::string> quotedNames(const std::string& text)
{
    std::vector<std::string> out;
    std::string current;
    for (char c : text) {
        if (c == '(' || c == ')' || c == ',' || c == ';') {
            if (!current.empty())
                out.push_back(current);
            current.clear();
        } else if (c != '"' && c != ' ') {
            current += c;
        }
    }
    if (!current.empty())
        out.push_back(current);
    return out;
}

bool readModel(const engines::Node* root, Model& model, std::string& error)
{
    using engines::ChildText;
    using engines::FindChild;
    if (root->name != "Document") {
        error = "the root element is not \"Document\"";
        return false;
    }
    std::map<std::string, std::string> solver;
    if (const engines::Node* section = FindChild(root, "Solver"))
        for (const std::unique_ptr<engines::Node>& n : section->children)
            if (n->IsElement() && n->name == "Parameter")
                solver[ChildText(n.get(), "Name")] = ChildText(n.get(), "Value");
    model.grid.start = number(solver["StartTime"], 0);
    model.grid.stop = number(solver["StopTime"], model.grid.start);
    model.grid.step = number(solver["Step"], 1);
    if (model.grid.stop > model.grid.start &&
        (!(model.grid.step > 0) || (model.grid.stop - model.grid.start) / model.grid.step > kMaxPoints)) {
        error = "the time grid (StartTime " + solver["StartTime"] + ", StopTime " + solver["StopTime"] + ", Step " +
                solver["Step"] + ") needs a positive step and at most " + std::to_string(kMaxPoints) + " points";
        return false;
    }

    for (const engines::NamedExpr& c : engines::ReadNamedExprs(FindChild(root, "Constants")))
        model.formulas.push_back({c.name, c.expr, "constant", {}});
    const engines::Node* subsystems = FindChild(root, "SubSystems");
    for (size_t k = 0; subsystems && k < subsystems->children.size(); ++k) {
        const engines::Node* s = subsystems->children[k].get();
        if (!s->IsElement())
            continue;
        const std::string id = ChildText(s, "Id");
        const std::string where = "parameter of sub-system " + id;
        std::vector<std::pair<std::string, std::string>> locals;
        for (const engines::NamedExpr& p : engines::ReadNamedExprs(FindChild(s, "Parameters"))) {
            model.formulas.push_back({p.name + "_" + id, p.expr, where, locals});
            locals.emplace_back(p.name, p.name + "_" + id);
        }
        for (const std::string& out : quotedNames(ChildText(s, "PostEvals")))
            model.itemOutputs.push_back({out + "_" + id, out + "_" + id});
    }
    for (const engines::NamedExpr& p : engines::ReadNamedExprs(FindChild(root, "PostEvals"))) {
        model.formulas.push_back({p.name, p.expr, "post-evaluation", {}});
        model.postEvals.push_back(p.name);
    }
    return true;
}

} // namespace

RunStatus RunModelFile(const std::string& path, std::string& message)
{
    engines::ExchangeFile file;
    if (!file.Load(path, message))
        return kRunFileFailed;
    engines::Node* root = file.Root();
    Model model;
    std::vector<std::vector<double>> series;
    std::vector<double> times;
    bool ok = readModel(root, model, message);
    Formula failed;
    if (ok) {
        times = model.grid.Times();
        ok = Evaluate(model, times, series, message, &failed);
    }
    if (ok) {
        engines::Node* section = engines::ResultSection(root);
        const bool single = times.size() == 1;
        engines::SetResult(section, "Time", engines::FormatList(times, single));
        size_t s = 0;
        for (const std::string& name : model.postEvals)
            engines::SetResult(section, name, engines::FormatList(series[s++], single));
        for (const ItemOutput& out : model.itemOutputs)
            engines::SetResult(section, out.result, engines::FormatList(series[s++], single));
        engines::WriteInfo(root, true, "", {{"Points", std::to_string(times.size())}});
    } else {
        std::vector<std::pair<std::string, std::string>> which;
        if (!failed.name.empty())
            which = {{"Formula", failed.name}, {"Expression", failed.expr}};
        engines::WriteInfo(root, false, message, which);
    }
    std::string saveError;
    if (!file.SaveOver(path, saveError)) {
        message = saveError;
        return kRunFileFailed;
    }
    return ok ? kRunOk : kRunModelFailed;
}

} // namespace toveng
