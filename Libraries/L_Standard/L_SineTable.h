// The process-wide sine table: sin of every tenth of a degree from 0 to 450 degrees, built once
// at engine start-up; the cosine reads the same table 90 degrees further on.
#pragma once

void BuildSineTable();
bool IsSineTableBuilt();
