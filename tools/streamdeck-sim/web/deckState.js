// The deck as the page draws it: one plain object made from the simulator's keys and the manifest.

export function deckState(app, manifest) {
    return {
        device: { name: app.device.name, columns: app.device.columns, rows: app.device.rows },
        keys: [...app.keys.values()].filter((key) => key.visible).map((key) => ({
            id: key.id,
            kind: key.kind,
            column: key.column,
            row: key.row,
            title: key.title,
            state: key.state,
            states: key.states,
            image: manifest.stateImage(key.action, key.state),
            titleAlignment: manifest.titleAlignment(key.action, key.state),
            alerts: key.alerts.length,
            inspectorOpen: Boolean(key.inspector),
            hasInspector: manifest.inspectorPage(key.action) !== null,
        })),
    };
}
