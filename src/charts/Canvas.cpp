// Placeholder until the chart library lands.
