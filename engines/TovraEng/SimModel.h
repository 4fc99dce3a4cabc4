#pragma once
// The simulation engine's run on one model file: the solver's time grid, the constants, every
// sub-system's parameters and the post-evaluations, evaluated with muParser at every time of the
// grid, and the results written back into the same file.

#include <string>
#include <vector>

namespace toveng
{

// Largest number of time points a model may ask for.
constexpr long kMaxPoints = 100000;

// The time grid: StartTime, StopTime and Step of the solver's parameters (seconds).
struct TimeGrid {
    double start = 0;
    double stop = 0;
    double step = 1;
    // The times start, start + step, ... up to stop (inclusive, within a millionth of a step).
    std::vector<double> Times() const;
};

// One formula to evaluate: the variable it defines and its expression.
struct Formula {
    std::string name;
    std::string expr;
    std::string where; // for messages: "constant", "parameter of sub-system 5", "post-evaluation"
    // Names the formula also knows a variable by: a sub-system's parameter sees the parameters
    // before it in the same sub-system by their own names (UA for UA_5).
    std::vector<std::pair<std::string, std::string>> locals;
};

// An item output: the result name (base + "_" + id) and the parameter variable that gives it.
struct ItemOutput {
    std::string result;
    std::string variable;
};

// A model read from the file.
struct Model {
    TimeGrid grid;
    std::vector<Formula> formulas;       // constants, then parameters, then post-evaluations
    std::vector<std::string> postEvals;  // names of the post-evaluations (their results)
    std::vector<ItemOutput> itemOutputs; // outputs the sub-systems list
};

// Evaluates every formula at every time; series receives one list per post-evaluation and per item
// output (in that order, post-evaluations first). False with error naming the formula when a name
// is not a valid variable name or an expression does not evaluate to a finite number; failed (when
// given) then receives the formula, as the model file gives it.
bool Evaluate(const Model& model, const std::vector<double>& times, std::vector<std::vector<double>>& series,
              std::string& error, Formula* failed = nullptr);

enum RunStatus { kRunOk = 0, kRunModelFailed = 1, kRunFileFailed = 2 };

// Reads the model file, evaluates it and writes the results into it: under the first "PostEvals"
// a "Solution" for every post-evaluation, and results "Time" and "<base>_<id>" for the item
// outputs; an "Info" with "Status" 1. On a model failure only "Info" with "Status" 0 and the
// "Message" is written, with "Formula" and "Expression" (the name the failing formula defines and
// its expression) when a formula failed. The file is replaced whole (never half-written).
RunStatus RunModelFile(const std::string& path, std::string& message);

} // namespace toveng
