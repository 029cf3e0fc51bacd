// Stands in for the engine's own <sqlucode.h> in every target but an engine's
// provider library, which alone talks to the engine's C interface.
#error "<sqlucode.h> belongs to an engine's provider (data_access/providers/): reach the engine through its Session instead"
