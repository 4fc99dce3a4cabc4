// The drivers this build holds. A new driver adds its registration call here; the main window's
// title names the disciplines the windows calculate in this order.

#include "calc/drivers/CascadeDriver.h"
#include "calc/drivers/DriverFrame.h"
#include "calc/drivers/FlueDriver.h"
#include "calc/engines/EquationDriver.h"
#include "calc/engines/SimDriver.h"
#include "calc/veltar/VeltarDriver.h"

void RegisterCalcDrivers()
{
    RegisterFlueDriver();
    RegisterCascadeDriver();
    RegisterVeltarDriver();
    RegisterEquationDriver();
    RegisterSimDriver();
}
