<GameFile>
  <PropertyGroup Name="map-overlay" Type="Node" Version="1" />
  <Content ctype="GameProjectContent">
    <Content>
      <ObjectData Name="map-overlay" ctype="NodeObjectData">
        <Size X="1024" Y="768" />
        <Children>
          <AbstractNodeData Name="topBar" ctype="ImageViewObjectData" Scale9Enable="True" Scale9OriginX="8" Scale9OriginY="8" Scale9Width="16" Scale9Height="16"><Size X="1024" Y="56" /><Position X="512.0" Y="740" /><AnchorPoint ScaleX="0.5" ScaleY="0.5" /><FileData Type="MarkedSubImage" Path="windows/panel.png" Plist="art/sd/windows/windows.plist" /></AbstractNodeData>
          <AbstractNodeData Name="turnLabel" ctype="TextObjectData" LabelText="Turn 1" FontSize="22" ><Position X="24" Y="740" /><AnchorPoint ScaleX="0" ScaleY="0.5" /><CColor A="255" R="240" G="232" B="210" /><FontResource Type="Normal" Path="fonts/DejaVuSans.ttf" /></AbstractNodeData>
          <AbstractNodeData Name="menuButton" ctype="ButtonObjectData" TouchEnable="True" Scale9Enable="True" Scale9OriginX="8" Scale9OriginY="8" Scale9Width="16" Scale9Height="16" UserData="showWindow(&quot;settings&quot;);"><Size X="160" Y="40" /><Position X="904" Y="740" /><AnchorPoint ScaleX="0.5" ScaleY="0.5" /><NormalFileData Type="MarkedSubImage" Path="windows/button.png" Plist="art/sd/windows/windows.plist" /><PressedFileData Type="MarkedSubImage" Path="windows/button-pressed.png" Plist="art/sd/windows/windows.plist" /><DisabledFileData Type="MarkedSubImage" Path="windows/button-disabled.png" Plist="art/sd/windows/windows.plist" /><Children><AbstractNodeData Name="menuButtonLabel" ctype="TextObjectData" LabelText="Menu" FontSize="20" ><Position X="80.0" Y="20.0" /><AnchorPoint ScaleX="0.5" ScaleY="0.5" /><CColor A="255" R="240" G="232" B="210" /><FontResource Type="Normal" Path="fonts/DejaVuSans.ttf" /></AbstractNodeData></Children></AbstractNodeData>
        </Children>
      </ObjectData>
    </Content>
  </Content>
</GameFile>
