/*
 * Registers a descriptor at most once; while no directory exists, a later call can try again.
 */
#include "thinking_particles/operators/operator_descriptor.h"

void OperatorDescriptor::registerOnce() {
    ISubClassManager* directory = isRegistered ? nullptr : GetSubClassManager();
    if (!directory) return;
    directory->registerClass(SubClassKind::particleOperator, this, 0);
    isRegistered = true;
}
