<GameFile>
  <PropertyGroup Name="campaign-victory" Type="Node" Version="1" />
  <Content ctype="GameProjectContent">
    <Content>
      <ObjectData Name="campaign-victory" ctype="NodeObjectData" UserData="{&quot;continueAction&quot;:&quot;campaignVictoryContinue();&quot;}">
        <Size X="1024" Y="768" />
        <Children>
          <AbstractNodeData Name="modalShade" ctype="PanelObjectData" TouchEnable="True" ComboBoxIndex="1" BackColorAlpha="140"><Size X="1024" Y="768" /><SingleColor A="255" R="0" G="0" B="0" /></AbstractNodeData>
          <AbstractNodeData Name="windowPanel" ctype="ImageViewObjectData" Scale9Enable="True" Scale9OriginX="8" Scale9OriginY="8" Scale9Width="16" Scale9Height="16"><Size X="640" Y="360" /><Position X="512.0" Y="384.0" /><AnchorPoint ScaleX="0.5" ScaleY="0.5" /><FileData Type="MarkedSubImage" Path="windows/panel.png" Plist="art/sd/windows/windows.plist" /></AbstractNodeData>
          <AbstractNodeData Name="windowTitle" ctype="TextObjectData" LabelText="Victory!" FontSize="36" ><Position X="512" Y="520" /><AnchorPoint ScaleX="0.5" ScaleY="0.5" /><CColor A="255" R="236" G="196" B="96" /><FontResource Type="Normal" Path="fonts/DejaVuSans.ttf" /></AbstractNodeData>
          <AbstractNodeData Name="campaignNameLabel" ctype="TextObjectData" LabelText="" FontSize="24" ><Position X="512" Y="450" /><AnchorPoint ScaleX="0.5" ScaleY="0.5" /><CColor A="255" R="240" G="232" B="210" /><FontResource Type="Normal" Path="fonts/DejaVuSans.ttf" /></AbstractNodeData>
          <AbstractNodeData Name="scoreLabel" ctype="TextObjectData" LabelText="" FontSize="24" ><Position X="512" Y="390" /><AnchorPoint ScaleX="0.5" ScaleY="0.5" /><CColor A="255" R="240" G="232" B="210" /><FontResource Type="Normal" Path="fonts/DejaVuSans.ttf" /></AbstractNodeData>
          <AbstractNodeData Name="continueButton" ctype="ButtonObjectData" TouchEnable="True" Scale9Enable="True" Scale9OriginX="8" Scale9OriginY="8" Scale9Width="16" Scale9Height="16" UserData="campaignVictoryContinue();"><Size X="200" Y="48" /><Position X="512" Y="280" /><AnchorPoint ScaleX="0.5" ScaleY="0.5" /><NormalFileData Type="MarkedSubImage" Path="windows/button.png" Plist="art/sd/windows/windows.plist" /><PressedFileData Type="MarkedSubImage" Path="windows/button-pressed.png" Plist="art/sd/windows/windows.plist" /><DisabledFileData Type="MarkedSubImage" Path="windows/button-disabled.png" Plist="art/sd/windows/windows.plist" /><Children><AbstractNodeData Name="continueButtonLabel" ctype="TextObjectData" LabelText="Continue" FontSize="20" ><Position X="100.0" Y="24.0" /><AnchorPoint ScaleX="0.5" ScaleY="0.5" /><CColor A="255" R="240" G="232" B="210" /><FontResource Type="Normal" Path="fonts/DejaVuSans.ttf" /></AbstractNodeData></Children></AbstractNodeData>
          <AbstractNodeData Name="toolTipBackground" ctype="ImageViewObjectData" Scale9Enable="True" Scale9OriginX="8" Scale9OriginY="8" Scale9Width="16" Scale9Height="16"><Size X="420" Y="36" /><Position X="512" Y="60" /><AnchorPoint ScaleX="0.5" ScaleY="0.5" /><FileData Type="MarkedSubImage" Path="windows/inset.png" Plist="art/sd/windows/windows.plist" /></AbstractNodeData>
          <AbstractNodeData Name="toolTipText" ctype="TextObjectData" LabelText="" FontSize="16" ><Position X="512" Y="60" /><AnchorPoint ScaleX="0.5" ScaleY="0.5" /><CColor A="255" R="240" G="232" B="210" /><FontResource Type="Normal" Path="fonts/DejaVuSans.ttf" /></AbstractNodeData>
        </Children>
      </ObjectData>
    </Content>
  </Content>
</GameFile>
