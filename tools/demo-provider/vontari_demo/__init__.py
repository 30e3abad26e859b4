"""Local demo provider for Vontari Mail: mail servers and provisioning API on loopback."""
