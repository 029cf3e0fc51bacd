// Stands in for the engine's own <sqltypes.h> in every target but an engine's
// provider library, which alone talks to the engine's C interface.
#error "<sqltypes.h> belongs to an engine's provider (data_access/providers/): reach the engine through its Session instead"
