/*
 * Maps a method code to a norm's check, preparation and case calculation by a linear search
 * through one constant table, so a norm becomes selectable only once it has a row here.
 */
#include "solver/norms/NormDispatch.h"

#include "solver/norms/En13384_1.h"
#include "solver/norms/En13384_2.h"
#include "solver/norms/InputChecks.h"
#include "solver/norms/Uni10640.h"
#include "solver/norms/Uni10641.h"
#include "solver/norms/Verifications.h"

namespace dravix
{

namespace
{

// Rows fill NormProcedures by position, so their values must keep the order in which that struct
// declares its members.
const NormProcedures kNorms[] = {
    {kMethodUNI10640, L"CheckInpUNI10640", CheckInpUNI10640, PrepareVerificationsUNI10640, CalcUNI10640},
    {kMethodUNI10641, L"CheckInpUNI10641", CheckInpUNI10641, PrepareVerificationsUNI10641, CalcUNI10641},
    {kMethodEN13384_1, L"CheckInpEN13384_1", CheckInpEN13384_1, PrepareVerificationsEN13384_1, CalcEN13384_1},
    {kMethodEN13384_2, L"CheckInpEN13384_2", CheckInpEN13384_2, PrepareVerificationsEN13384_2, CalcEN13384_2},
};

} // namespace

const NormProcedures* FindNorm(int method)
{
    for (const NormProcedures& norm : kNorms)
        if (norm.method == method)
            return &norm;
    return nullptr;
}

} // namespace dravix
