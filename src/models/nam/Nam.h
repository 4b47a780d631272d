#pragma once

/*  The neural amp model core in one include: the base class and its life cycle (NamDsp.h), the
    activations, the convolution blocks, the four architectures and the factory that builds a
    model from a read model file (NamModelFactory.h). */

#include "models/nam/NamActivations.h"
#include "models/nam/NamConvNet.h"
#include "models/nam/NamConvolution.h"
#include "models/nam/NamDsp.h"
#include "models/nam/NamLinear.h"
#include "models/nam/NamLstm.h"
#include "models/nam/NamModelFactory.h"
#include "models/nam/NamWaveNet.h"
