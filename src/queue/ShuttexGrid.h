// The task queue: task record, collection, copy worker, task grid and scheduler.
#pragma once

#include "queue/GridCollection.h"
#include "queue/ShuttexThread.h"
#include "queue/JobGrid.h"
